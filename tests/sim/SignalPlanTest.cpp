// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/SignalPlan.h"

namespace frgcat::sim {
namespace {

// Checks how a station list is read and how the meter value follows from it. parseSignals turns
// lines of frequency, width and level into Station values in units of 0.01 kHz, so 6070 becomes
// 607000, or gives an error and no stations. meterAt then looks a frequency up in those stations.
TEST(SignalPlan, ReadsStationsWithCommentsAndBlankLines) {
  const ParsedSignals parsed = parseSignals("# evening\n\n6070 12 212\r\n5960.5\t0.5 0x96\n");
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.stations, (std::vector<Station>{{607'000, 1'200, 212}, {596'050, 50, 150}}));
}

TEST(SignalPlan, ABadLineIsNamedAndNothingIsKept) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"6070 12\n", "line 1: expected \"FREQUENCY_KHZ WIDTH_KHZ LEVEL\""},
      {"6070 12 200 9\n", "line 1: expected"},
      {"5960 9 150\n# c\n40 12 200\n", "line 3: bad frequency 40"},  // a good line before it is not kept either
      {"6070 0 200\n", "line 1: bad width 0"},
      {"6070 -1 200\n", "line 1: bad width -1"},
      {"6070 12 256\n", "line 1: bad level 256"},
  };
  for (const auto& c : cases) {
    const ParsedSignals parsed = parseSignals(c.text);
    EXPECT_TRUE(parsed.stations.empty()) << c.text;
    // rfind from position 0 is a starts-with test, so a case may give just the start of the
    // message.
    EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
  }
}

TEST(SignalPlan, TheMeterReadsTheStrongestStationHeardElseThePlainValue) {
  // 6070 kHz 10 kHz wide at 200; 6072 kHz 2 kHz wide at 250; 6080.05 kHz 0.01 kHz wide at 90.
  const std::vector<Station> stations{{607'000, 1'000, 200}, {607'200, 200, 250}, {608'005, 1, 90}};
  const struct {
    std::uint32_t frequency;
    std::uint8_t meter;
  } cases[] = {
      {606'499, 7},   {606'500, 200}, {607'000, 200}, {607'100, 250}, {607'300, 250},
      {607'301, 200}, {607'500, 200}, {607'501, 7},   {608'005, 90},  {608'006, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(meterAt(stations, c.frequency, 7), c.meter) << c.frequency;
  EXPECT_EQ(meterAt({}, 607'000, 33), 33);
}

}  // namespace
}  // namespace frgcat::sim
