// SPDX-License-Identifier: GPL-3.0-or-later
// The rows as CSV and the strongest peaks the picture labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory/CsvLine.h"
#include "scan/ScanPlot.h"
#include "scan/ScanRow.h"

namespace frgcat {
namespace {

TEST(ScanRow, SweepAndMemoryRows) {
  EXPECT_EQ(csvHeader(false), "frequency_khz,meter,strength_db\n");
  EXPECT_EQ(csvRow({0, 607'000, {}, "", 0x78}, false), "6070.00,120,0\n");
  EXPECT_EQ(csvHeader(true), "channel,frequency_khz,mode,filter,name,meter,strength_db\n");
  EXPECT_EQ(csvRow({12, 941'050, ModeSetting{Mode::Am, Filter::Narrow}, "evening", 0}, true),
            "12,9410.50,AM,narrow,evening,0,-54\n");
  EXPECT_EQ(csvRow({3, 705'000, std::nullopt, "", 240}, true), "3,7050.00,,,,240,60\n");
}

TEST(ScanRow, NamesReadBackAsTheyWere) {
  for (const std::string name : {"BBC, evening", "say \"hello\"", " padded ", "plain"}) {
    std::string line = csvRow({1, 705'000, ModeSetting{}, name, 10}, true);
    line.pop_back();
    const CsvLine split = splitCsvLine(line);
    ASSERT_EQ(split.error, "") << line;
    ASSERT_EQ(split.fields.size(), 7u) << line;
    EXPECT_EQ(split.fields[4], name);
  }
}

std::vector<ScanRow> rowsOf(const std::vector<int>& meters) {
  std::vector<ScanRow> rows;
  for (std::size_t i = 0; i < meters.size(); ++i)
    rows.push_back({0, static_cast<std::uint32_t>(590'000 + 500 * i), {}, "", static_cast<std::uint8_t>(meters[i])});
  return rows;
}

TEST(ScanPlot, StrongestPeaksFirstPlateausByTheirMiddleTheFloorNever) {
  const struct {
    std::vector<int> meters;
    std::size_t most;
    std::vector<std::size_t> peaks;
  } cases[] = {
      {{10, 50, 10, 200, 10, 90, 10}, 5, {3, 5, 1}},
      {{10, 50, 10, 200, 10, 90, 10}, 2, {3, 5}},
      {{10, 200, 200, 200, 10}, 5, {2}},  // a station three points wide
      {{80, 10, 10, 90}, 5, {3, 0}},      // at either end
      {{10, 50, 60, 50, 10}, 5, {2}},     // the slopes are no peaks
      {{30, 30, 30}, 5, {}},              // a flat band: nothing above the floor
      {{10, 70, 10, 70, 10}, 5, {1, 3}},  // ties in order
      {{}, 5, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(strongestPeaks(rowsOf(c.meters), c.most), c.peaks);
}

}  // namespace
}  // namespace frgcat
