// SPDX-License-Identifier: GPL-3.0-or-later
// The page's token: made once, mode 0600, in folders of mode 0700, read
// again at every start, refused where others may read it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "support/TempDir.h"
#include "web/WebToken.h"

namespace frgcat {
namespace {

// Checks how the token file is made, read again and refused, where its default path comes from,
// and how two tokens are compared. The file tests work in a temporary folder that each test gets
// anew, and folder_ is set from made_, so made_ has to be declared first. loadOrMakeToken answers
// with the token, or with an empty text and a problem that names the path.
class WebTokenTest : public ::testing::Test {
 protected:
  testing::TempDir made_{"webtoken"};
  static mode_t modeOf(const std::string& path) {
    // Zeroed first, so a failed stat gives mode 0 after its message instead of a stray value.
    struct stat about {};
    EXPECT_EQ(::stat(path.c_str(), &about), 0) << path;
    // The mask drops the file type bits, which would spoil the comparison with 0600, but keeps
    // setuid, setgid and sticky, so an unexpected one of those shows up.
    return about.st_mode & 07777;
  }
  std::string folder_ = made_.path();
};

TEST_F(WebTokenTest, MadeOncePrivatelyAndReusedAfter) {
  // Neither folder of this path exists yet, so the call has to create both before the file.
  const std::string path = folder_ + "/state/frgcat/web-token";
  std::string problem;
  const std::string first = loadOrMakeToken(path, problem);
  ASSERT_EQ(problem, "");
  EXPECT_EQ(first.size(), 32U);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(modeOf(path), 0600U);
  EXPECT_EQ(modeOf(folder_ + "/state/frgcat"), 0700U);
  EXPECT_EQ(loadOrMakeToken(path, problem), first);
  // Another file gets another token: 128 bits from getrandom, not a fixed one.
  EXPECT_NE(loadOrMakeToken(folder_ + "/other", problem), first);
}

TEST_F(WebTokenTest, RefusedWhenOthersMayReadItOrItIsNoToken) {
  // The first two rows hold a well-formed token, so only their mode can be the cause; the last two
  // have the right mode and fail on their text.
  const struct {
    const char* name;
    const char* text;
    mode_t mode;
    const char* problem;
  } cases[] = {
      {"group-readable", "0123456789abcdef0123456789abcdef\n", 0640, "others may read or write it"},
      {"world-readable", "0123456789abcdef0123456789abcdef\n", 0604, "others may read or write it"},
      {"short", "0123\n", 0600, "does not hold a token"},
      {"not hex", "0123456789abcdef0123456789abcdeX\n", 0600, "does not hold a token"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_ + "/" + c.name;
    // The unnamed stream closes at the end of this statement, so the text is on file before it is
    // read. The mode is set afterwards because the umask affects the one a new file gets.
    std::ofstream(path) << c.text;
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    std::string problem;
    EXPECT_EQ(loadOrMakeToken(path, problem), "");
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    EXPECT_NE(problem.find(path), std::string::npos) << problem;
  }
}

TEST(WebToken, TheDefaultPlace) {
  // Static, so that the lambda below can use it without a capture. The pointers it returns hold
  // only until the next row replaces the map.
  static std::map<std::string, std::string> env;
  const auto lookup = [](const char* name) -> const char* {
    const auto found = env.find(name);
    return found == env.end() ? nullptr : found->second.c_str();
  };
  // Each row adds a variable that wins over the earlier ones. STATE_DIRECTORY may list several
  // folders split by colons; the first is taken, and no "frgcat" is added to it. With nothing set,
  // the path is empty.
  const struct {
    std::map<std::string, std::string> env;
    std::string path;
  } cases[] = {
      {{{"HOME", "/home/a"}}, "/home/a/.local/state/frgcat/web-token"},
      {{{"HOME", "/home/a"}, {"XDG_STATE_HOME", "/x"}}, "/x/frgcat/web-token"},
      {{{"HOME", "/home/a"}, {"XDG_STATE_HOME", "/x"}, {"STATE_DIRECTORY", "/var/lib/frgcat:/y"}},
       "/var/lib/frgcat/web-token"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    env = c.env;
    EXPECT_EQ(defaultTokenPath(lookup), c.path);
  }
}

TEST(WebToken, SameTokenComparesWholeTexts) {
  const std::string token = "0123456789abcdef0123456789abcdef";
  EXPECT_TRUE(sameToken(token, token));
  // Besides the empty text, these differ in the last character, by one character too many, by one
  // too few, and in the first character, so comparing only a prefix or only the length would fail.
  for (const std::string other : {"", "0123456789abcdef0123456789abcdee", "0123456789abcdef0123456789abcdef0",
                                  "0123456789abcdef0123456789abcde", "1123456789abcdef0123456789abcdef"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(sameToken(other, token));
  }
}

}  // namespace
}  // namespace frgcat
