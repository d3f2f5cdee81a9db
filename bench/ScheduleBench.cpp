// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule's lookup at a scan's pace: the broadcasts on air at one
// frequency and time in a schedule of the size listeners download (about
// 12000 rows, many to a frequency, as the broadcast bands crowd them).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "schedule/ScheduleFile.h"
#include "schedule/ScheduleIndex.h"

namespace frgcat {
namespace {

constexpr int kRows = 12'000;

// Rows on the 5 kHz channels of the broadcast bands, up to a few dozen on the
// busiest, with spans, days and persistences of every kind.
std::string madeUpSchedule() {
  static constexpr std::uint32_t kBands[][2] = {{5900, 6200},   {7200, 7600},   {9400, 9900},   {11600, 12100},
                                                {13570, 13870}, {15100, 15800}, {17480, 17900}, {21450, 21850}};
  static constexpr const char* kDays[] = {"", "Mo-Fr", "1245", "Sa,Su", "irr", ""};
  static constexpr const char* kPersistence[] = {"1", "1", "1", "4", "5", "8", "6"};
  std::string text =
      "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;\r\n";
  std::uint32_t seed = 1;
  const auto next = [&seed] { return seed = seed * 1'103'515'245u + 12'345u, (seed >> 16) & 0x7FFF; };
  for (int i = 0; i < kRows; ++i) {
    const auto& band = kBands[next() % 8];
    const std::uint32_t khz = band[0] + 5 * (next() % ((band[1] - band[0]) / 5 + 1));
    const std::uint32_t start = next() % 24, length = 1 + next() % 4;
    char line[160];
    std::snprintf(line, sizeof line, "%u;%02u00-%02u00;%s;XYZ;Station %d;E;Eu;;%s;0101;3112;\r\n", khz, start,
                  (start + length) % 24 == 0 ? 24 : (start + length) % 24, kDays[next() % 6], i,
                  kPersistence[next() % 7]);
    text += line;
  }
  return text;
}

void lookupOneFrequencyAndTime(benchmark::State& state) {
  const ScheduleFile file = parseSchedule(madeUpSchedule());
  const ScheduleIndex index(file.rows, Season::B);
  const UtcMoment moment = *utcMomentOn(2026, 12, 28, 18 * 60 + 30);
  std::uint32_t frequency = 590'000;
  std::size_t found = 0;
  for (auto _ : state) {
    found += index.onAir(frequency, kWideTolerance, moment).size();
    frequency = frequency >= 620'000 ? 590'000 : frequency + 500;  // across the busiest band, as a sweep goes
  }
  benchmark::DoNotOptimize(found);
  state.counters["rows"] = static_cast<double>(index.rows().size());
}
BENCHMARK(lookupOneFrequencyAndTime);

void parseTheSchedule(benchmark::State& state) {
  const std::string text = madeUpSchedule();
  for (auto _ : state) benchmark::DoNotOptimize(parseSchedule(text).rows.size());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(parseTheSchedule)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace frgcat
