// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two number layouts of the screen: the free format of printNumber and the
// "#####.##" picture of printUsing. Pure text functions.
#include <string>
#include <string_view>

namespace frgcat {

// Sign position (blank, or "-" below zero), the digits without leading zeros,
// one trailing blank: 57 -> " 57 ", -3 -> "-3 ". Raises nothing.
std::string formatFree(long long value);

// The exact value held by a float, written out in decimal without exponent and
// without trailing zeros after the point: 167772.15f -> "167772.15625".
// Non-finite values give "inf", "-inf" or "nan". Raises nothing.
std::string exactDecimal(float value);

// The value through a picture of "#" integer positions, an optional "." and
// "#" decimal positions (other characters are ignored). Rounds the exact value
// to the decimals, halves away from zero; the integer part right-aligned in its
// positions, or "%" and the whole integer part when it does not fit:
// ("#####.##", 7050) -> " 7050.00", ("#####.##", 100000) -> "%100000.00".
// Raises nothing.
std::string formatUsing(std::string_view picture, float value);

}  // namespace frgcat
