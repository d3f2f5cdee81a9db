// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/Text.h"

namespace frgcat {
namespace {

TEST(UpperCase, FoldsOnlyAToZ) {
  EXPECT_EQ(upperCase("ab1-z"), "AB1-Z");
  // The neighbours of the letter ranges, such as the backquote before a and the brace after z,
  // stay as they are, and so do bytes above 127.
  EXPECT_EQ(upperCase("\x84\xE1{`~@["), "\x84\xE1{`~@[");
  // The braces make a string of two characters, so the zero byte must not end the text.
  EXPECT_EQ(upperCase(std::string{'\0', 59}), (std::string{'\0', 59}));
  EXPECT_EQ(upperCase(""), "");
}

// Ten columns less "abc" leave seven blanks, three left and four right. Text wider than the field
// comes back whole, and a tab is not trimmed.
TEST(CentreText, TrimsThenPadsWithTheOddBlankOnTheRight) {
  struct Case {
    std::string_view text;
    int width;
    std::string_view centred;
  } cases[] = {
      {"abc", 10, "   abc    "},
      {"  abc ", 7, "  abc  "},
      {"0123456789012345678901234567890123456789012345", 40, "0123456789012345678901234567890123456789012345"},
      {"", 4, "    "},
      {" abcd ", 4, "abcd"},
      {"\tab", 5, " \tab "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(centreText(c.text, c.width), c.centred);
  }
  const std::string fine = centreText("6=Up 4=Down  5=Quit", 80);
  // The 19 characters leave 61 blanks, so 30 stand before the 6.
  EXPECT_EQ(fine.size(), 80u);
  EXPECT_EQ(fine.find('6'), 30u);
}

}  // namespace
}  // namespace frgcat
