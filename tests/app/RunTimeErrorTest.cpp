// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/RunTimeError.h"

namespace frgcat {
namespace {

// Checks that errorLine joins the word error, the number and the message of a RunTimeError, adding
// a colon and the detail when one was given, and that 99, a number without its own message, reads
// as Unprintable error.
TEST(ErrorLine, NumberMessageAndTheDetailAfterAColon) {
  struct Case {
    RunTimeError error;
    std::string_view line;
  } cases[] = {
      {RunTimeError(err::DeviceTimeout, "DSR not raised within 10000 ms"),
       "error 24 Device timeout: DSR not raised within 10000 ms"},
      {RunTimeError(err::DeviceUnavailable, "/dev/ttyS1: No such file or directory"),
       "error 68 Device unavailable: /dev/ttyS1: No such file or directory"},
      {RunTimeError(err::Overflow), "error 6 Overflow"},
      {RunTimeError(99), "error 99 Unprintable error"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorLine(c.error), c.line);
}

}  // namespace
}  // namespace frgcat
