// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Taking a typed line apart as a number or as a text. Pure.
#include <string>
#include <string_view>

namespace frgcat {

enum class ParseStatus { Accepted, Refused, Overflow };

struct NumberParse {
  ParseStatus status;
  float value;  // 0 unless accepted
};
// Decimal with sign, point and E/D exponent (blanks anywhere ignored), &H hex,
// &O or & octal; rounded to the nearest single-precision value. An empty or
// blank line is 0. Overflow when the value is too large for single precision.
NumberParse parseNumber(std::string_view line);

struct TextParse {
  bool accepted;
  std::string text;
};
// Leading blanks skipped; a quoted text up to the next quote, with only blanks
// after it; otherwise up to the first comma (which refuses), trailing blanks cut.
TextParse parseText(std::string_view line);

}  // namespace frgcat
