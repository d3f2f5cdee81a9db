// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "console/NumberFormat.h"

namespace frgcat {
namespace {

// The first position holds a minus or a blank, and a blank follows the digits, so 5 becomes three
// characters, " 5 ", and -3 becomes "-3 ". The pair -32768 and 32767 covers both ends of the
// signed 16-bit range.
TEST(FormatFree, SignPositionDigitsTrailingBlank) {
  const std::vector<std::pair<long long, std::string>> cases = {
      {57, " 57 "},        {5, " 5 "},         {-3, "-3 "},      {0, " 0 "},
      {-32768, "-32768 "}, {32767, " 32767 "}, {1000, " 1000 "}, {-10, "-10 "},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(formatFree(value), text) << value;
}

TEST(ExactDecimal, TheValueTheFloatHolds) {
  // The texts are the binary values written out in full, not the shortest decimals. Between 131072
  // and 262144 floats lie 1/64 apart, so 167772.15 lands on 10/64, which is .15625. Negative zero
  // loses its sign.
  const std::vector<std::pair<float, std::string>> cases = {
      {167772.15F, "167772.15625"},
      {14250.30F, "14250.2998046875"},
      {7.05F, "7.05000019073486328125"},
      {99999.99F, "99999.9921875"},
      {131072.12F, "131072.125"},
      {0.1F, "0.100000001490116119384765625"},
      {0.5F, "0.5"},
      {0.0F, "0"},
      {-0.0F, "0"},
      {-2.25F, "-2.25"},
      {16777216.0F, "16777216"},
      {std::ldexp(1.0F, 100), "1267650600228229401496703205376"},
      {FLT_MAX, "340282346638528859811704183484516925440"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(exactDecimal(value), text) << text;
}

TEST(ExactDecimal, SmallestFloatHasAll149Decimals) {
  // 2^-149 equals 5^149 / 10^149, hence exactly 149 decimals ending in 5; the value is near
  // 1.4012E-45, which puts 44 zeros before the first digit.
  const std::string text = exactDecimal(std::ldexp(1.0F, -149));
  ASSERT_EQ(text.size(), 2U + 149U);
  EXPECT_EQ(text.substr(0, 2 + 45 + 4), "0." + std::string(44, '0') + "14012");
  EXPECT_EQ(text.back(), '5');
}

struct UsingCase {
  std::string picture;
  float value;
  std::string printed;
};

TEST(FormatUsing, RoundsTheExactValueHalvesAwayFromZero) {
  // "#####.##" is eight characters wide, and a minus uses one of them. Both 100000.00 and
  // -99999.00 need nine, so they print whole behind a "%".
  const std::vector<UsingCase> cases = {
      // The frequency picture of the status band.
      {"#####.##", 14250.30F, "14250.30"},
      {"#####.##", 7050.0F, " 7050.00"},
      {"#####.##", 50.0F, "   50.00"},
      {"#####.##", 7.05F, "    7.05"},
      {"#####.##", 0.5F, "    0.50"},
      {"#####.##", 0.0F, "    0.00"},
      {"#####.##", 99999.99F, "99999.99"},
      {"#####.##", 100000.0F, "%100000.00"},
      {"#####.##", 131072.12F, "%131072.13"},
      {"#####.##", 167772.15F, "%167772.16"},
      // A true half goes away from zero; just below half (as the float holds it) goes down.
      {"#####.##", 0.125F, "    0.13"},
      {"#####.##", -0.125F, "   -0.13"},
      {"#####.##", 2.675F, "    2.67"},
      {"#####.##", 0.015F, "    0.01"},
      {"#####.##", -7.05F, "   -7.05"},
      {"#####.##", -99999.0F, "%-99999.00"},
      // A carry that reaches the integer part, and one that no longer fits.
      {"#####.##", 9.999F, "   10.00"},
      {"##.##", 99.995F, "%100.00"},
      // Other pictures.
      {"###", 2.5F, "  3"},
      {"###", 1234.0F, "%1234"},
      {"#.#", 0.25F, "0.3"},
  };
  for (const UsingCase& c : cases) {
    SCOPED_TRACE(c.picture + " " + exactDecimal(c.value));
    EXPECT_EQ(formatUsing(c.picture, c.value), c.printed);
  }
}

TEST(FormatUsing, EveryFrequencyBelowTheOverflowKeepsItsTwoDecimals) {
  // n hundredths of a kHz, rounded once to single precision as the main screen does.
  for (long n = 0; n < 10000000; n += 997) {
    const float kHz = static_cast<float>(static_cast<double>(n) / 100.0);
    char expected[48];
    // The expected text comes from integer division alone, so it carries no rounding of its own: n
    // = 997 gives "    9.97".
    std::snprintf(expected, sizeof expected, "%5ld.%02ld", n / 100, n % 100);
    ASSERT_EQ(formatUsing("#####.##", kHz), expected) << n;
  }
}

}  // namespace
}  // namespace frgcat
