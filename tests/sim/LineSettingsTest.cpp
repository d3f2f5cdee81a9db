// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "sim/os/LineSettings.h"

namespace frgcat::sim {
namespace {

// A line that passes, from which each case below departs in one respect. cfmakeraw turns off echo,
// canonical input and output processing.
termios catLine() {
  termios t{};
  cfmakeraw(&t);
  // CSIZE is a mask of several bits, so it is cleared before CS8 is put in. CSTOPB asks for two
  // stop bits, which cfmakeraw does not set.
  t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8 | CSTOPB | CREAD | CLOCAL;
  cfsetispeed(&t, B4800);
  cfsetospeed(&t, B4800);
  return t;
}

TEST(LineSettings, Only4800EightNoneTwoRawPasses) {
  EXPECT_TRUE(isCatLine(catLine()));
  struct Case {
    const char* name;
    // The lambdas below capture nothing, so they convert to plain function pointers.
    void (*spoil)(termios&);
  };
  const std::vector<Case> cases{
      {"9600 bit/s", [](termios& t) { cfsetospeed(&t, B9600); }},
      {"seven data bits", [](termios& t) { t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7; }},
      {"one stop bit", [](termios& t) { t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB); }},
      {"even parity", [](termios& t) { t.c_cflag |= PARENB; }},
      {"canonical input", [](termios& t) { t.c_lflag |= ICANON; }},
      {"echo", [](termios& t) { t.c_lflag |= ECHO; }},
      {"output processing", [](termios& t) { t.c_oflag |= OPOST; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that one fault does not hide another.
    termios t = catLine();
    c.spoil(t);
    EXPECT_FALSE(isCatLine(t));
  }
}

}  // namespace
}  // namespace frgcat::sim
