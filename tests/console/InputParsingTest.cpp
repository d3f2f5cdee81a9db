// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "console/InputParsing.h"

namespace frgcat {
namespace {

// Runs tables of typed lines through parseNumber and parseText and compares status and result.
// Numbers come out in single precision, so many expected values are there for their rounding. The
// two parsers treat blanks and commas differently: a decimal number may have blanks anywhere,
// while text loses just its outer ones and needs quotes to hold a comma.
struct NumberCase {
  std::string line;
  ParseStatus status;
  // Compared for refused and overflowing lines as well, so parseNumber has to leave 0 there and
  // not a half-read number.
  float value;
};

TEST(ParseNumber, TableOfTypedLines) {
  // Blanks inside a decimal number are dropped, so "12 34" is 1234, but inside a hexadecimal one
  // they refuse the line. One ! or # may close a decimal number; % and & may not. Too small a
  // number, as 1E-50, is accepted as 0, while too large a one is an Overflow. An empty line counts
  // as 0.
  const std::vector<NumberCase> cases = {
      {"12", ParseStatus::Accepted, 12.0F},
      {" 1 2 ", ParseStatus::Accepted, 12.0F},
      {"12 34", ParseStatus::Accepted, 1234.0F},
      {"-7", ParseStatus::Accepted, -7.0F},
      {"+7", ParseStatus::Accepted, 7.0F},
      {"- 7", ParseStatus::Accepted, -7.0F},
      {"1.5E1", ParseStatus::Accepted, 15.0F},
      {"1.5d1", ParseStatus::Accepted, 15.0F},
      {"1.5e+1", ParseStatus::Accepted, 15.0F},
      {"150D-1", ParseStatus::Accepted, 15.0F},
      {"1 . 5 E 1", ParseStatus::Accepted, 15.0F},
      {".5", ParseStatus::Accepted, 0.5F},
      {"5.", ParseStatus::Accepted, 5.0F},
      {"0.1", ParseStatus::Accepted, 0.1F},
      {"16777217", ParseStatus::Accepted, 16777216.0F},  // rounded to single precision
      {"14250.30", ParseStatus::Accepted, 14250.2998046875F},
      {"&H1F", ParseStatus::Accepted, 31.0F},
      {"&h1f", ParseStatus::Accepted, 31.0F},
      {" &HFFFF ", ParseStatus::Accepted, 65535.0F},
      {"&O17", ParseStatus::Accepted, 15.0F},
      {"&o17", ParseStatus::Accepted, 15.0F},
      {"&17", ParseStatus::Accepted, 15.0F},
      {"&O7777777777", ParseStatus::Accepted, 1073741824.0F},
      {"", ParseStatus::Accepted, 0.0F},
      {"   ", ParseStatus::Accepted, 0.0F},
      {"12!", ParseStatus::Accepted, 12.0F},
      {"1.5# ", ParseStatus::Accepted, 1.5F},
      {"3.4028234E38", ParseStatus::Accepted, FLT_MAX},
      {"1E-50", ParseStatus::Accepted, 0.0F},
      {"abc", ParseStatus::Refused, 0.0F},
      {"12abc", ParseStatus::Refused, 0.0F},
      {"12,5", ParseStatus::Refused, 0.0F},
      {"1 2,3", ParseStatus::Refused, 0.0F},
      {"1.2.3", ParseStatus::Refused, 0.0F},
      {"--1", ParseStatus::Refused, 0.0F},
      {"-", ParseStatus::Refused, 0.0F},
      {".", ParseStatus::Refused, 0.0F},
      {"E5", ParseStatus::Refused, 0.0F},
      {"1E", ParseStatus::Refused, 0.0F},
      {"1E+", ParseStatus::Refused, 0.0F},
      {"12%", ParseStatus::Refused, 0.0F},
      {"12&", ParseStatus::Refused, 0.0F},
      {"12!3", ParseStatus::Refused, 0.0F},
      {"12!!", ParseStatus::Refused, 0.0F},
      {"&H", ParseStatus::Refused, 0.0F},
      {"&", ParseStatus::Refused, 0.0F},
      {"&H1G", ParseStatus::Refused, 0.0F},
      {"&H1 F", ParseStatus::Refused, 0.0F},
      {"&18", ParseStatus::Refused, 0.0F},
      {"-&H1F", ParseStatus::Refused, 0.0F},
      {"&H1F!", ParseStatus::Refused, 0.0F},
      {"0x1F", ParseStatus::Refused, 0.0F},
      {"inf", ParseStatus::Refused, 0.0F},
      {"nan", ParseStatus::Refused, 0.0F},
      {"1E39", ParseStatus::Overflow, 0.0F},
      {"-1E39", ParseStatus::Overflow, 0.0F},
      {"3.5E38", ParseStatus::Overflow, 0.0F},
      {"&H" + std::string(33, 'F'), ParseStatus::Overflow, 0.0F},  // 132 bits
      {"&O" + std::string(44, '7'), ParseStatus::Overflow, 0.0F},  // 132 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    const NumberParse result = parseNumber(c.line);
    EXPECT_EQ(result.status, c.status);
    // Exact comparison is meant: 14250.30 has to give the nearest float, 14250.2998046875, and a
    // neighbouring float would be wrong.
    EXPECT_EQ(result.value, c.value);
  }
}

TEST(ParseNumber, LongOctalIsRoundedOnceLikeItsHexadecimalTwin) {
  // 2^24 + 1 does not fit single precision; both spellings must round alike.
  EXPECT_EQ(parseNumber("&O100000001").value, parseNumber("&H1000001").value);
  // 2^24 + 1 lies halfway between the floats 16777216 and 16777218, and the tie goes to the even
  // one. The comparison of the twins alone would also hold if both were wrong alike.
  EXPECT_EQ(parseNumber("&H1000001").value, 16777216.0F);
  // 2^24 + 3 rounds up, to even.
  EXPECT_EQ(parseNumber("&O100000003").value, 16777220.0F);
}

struct TextCase {
  std::string line;
  bool accepted;
  std::string text;
};

TEST(ParseText, TableOfTypedLines) {
  // A quote counts as such only at the start of the text, so 14"2 is kept as typed. Within quotes
  // blanks and commas stay. A missing closing quote is forgiven, but anything other than blanks
  // after a closing one refuses the line.
  const std::vector<TextCase> cases = {
      {"  14200  ", true, "14200"},
      {"14200", true, "14200"},
      {"", true, ""},
      {"   ", true, ""},
      {"Ab c", true, "Ab c"},
      {"\"14,200\"", true, "14,200"},
      {"  \" 14,200 \"  ", true, " 14,200 "},
      {"\"14,200", true, "14,200"},
      {"\"\"", true, ""},
      {"14\"2", true, "14\"2"},
      {"14200,5", false, ""},
      {",", false, ""},
      {"\"14\"2", false, ""},
      {"\"14\",2", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("line [" + c.line + "]");
    const TextParse result = parseText(c.line);
    EXPECT_EQ(result.accepted, c.accepted);
    // What text holds after a refusal is left open, unlike the value of a refused number.
    if (c.accepted) {
      EXPECT_EQ(result.text, c.text);
    }
  }
}

}  // namespace
}  // namespace frgcat
