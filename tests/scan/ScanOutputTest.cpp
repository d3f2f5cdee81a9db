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

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ScanPlot, TheFrequencyAxisIsMarkedOnceAStep) {
  const PlotTitle title{"a test", "AM", 50, ""};
  const struct {
    std::uint32_t from, to;
    std::size_t ticks;
  } cases[] = {
      {590'000, 620'000, 7},  // 5900 to 6200 kHz: every 50 kHz
      {590'000, 590'000, 1},  // one point: one mark, where it is
      {5'000, 3'000'000, 6},  // the whole range: every 5000 kHz from 5000
      {705'001, 705'009, 9},  // 10 Hz apart
  };
  for (const auto& c : cases) {
    const std::string svg = sweepPlot(rowsOf({10}), c.from, c.to, title);
    EXPECT_EQ(count(svg, "class=\"x-tick\""), c.ticks) << c.from << " " << c.to;
    EXPECT_EQ(count(svg, "<script"), 0u);
  }
}

}  // namespace
}  // namespace frgcat
