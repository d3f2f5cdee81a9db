// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/HeardScan.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "core/TextLines.h"
#include "memory/ChannelFile.h"
#include "memory/CsvLine.h"

namespace frgcat {

namespace {

// Reads a CSV line by line, finds its two columns by name in the first line that is not empty, and
// keeps the highest meter for each frequency. The first bad line ends the parse, and the readings
// gathered so far are dropped with it.
std::optional<std::size_t> columnOf(const std::vector<std::string>& header, std::string_view name) {
  const auto found = std::find(header.begin(), header.end(), name);
  if (found == header.end()) return std::nullopt;
  return static_cast<std::size_t>(found - header.begin());
}

}  // namespace

HeardScan parseHeardScan(std::string_view text) {
  HeardScan heard;
  std::optional<std::size_t> frequencyColumn, meterColumn;
  int number = 0;
  while (!text.empty()) {
    const std::string_view line = takeLine(text);
    // Empty lines are counted before they are skipped, so the number matches the file as an editor
    // shows it.
    ++number;
    if (line.empty()) continue;
    const CsvLine fields = splitCsvLine(line);
    const std::string where = "line " + std::to_string(number) + ": ";
    if (!fields.error.empty()) return {{}, where + fields.error};
    if (!frequencyColumn) {
      frequencyColumn = columnOf(fields.fields, "frequency_khz");
      meterColumn = columnOf(fields.fields, "meter");
      if (!frequencyColumn || !meterColumn) return {{}, where + "no frequency_khz and meter columns: not a scan's CSV"};
      continue;
    }
    if (fields.fields.size() <= std::max(*frequencyColumn, *meterColumn)) return {{}, where + "too few fields"};
    const std::optional<std::uint32_t> frequency = parseKilohertz(fields.fields[*frequencyColumn]);
    const std::string& meterText = fields.fields[*meterColumn];
    int meter = -1;
    const auto [at, ec] = std::from_chars(meterText.data(), meterText.data() + meterText.size(), meter);
    // The whole field must be a number: "12x" parses as 12 but stops before the end, so it is
    // refused.
    if (!frequency || ec != std::errc{} || at != meterText.data() + meterText.size() || meter < 0 || meter > 255)
      return {{}, where + "not a frequency and a meter reading"};
    // A new frequency starts at 0, so a reading of 0 is still entered; 40 followed by 25 keeps 40.
    int& kept = heard.meters[*frequency];
    kept = std::max(kept, meter);
  }
  // Only a text with no line but empty ones gets here without a header; a header with no rows is
  // valid and gives no meters.
  if (!frequencyColumn) heard.problem = "empty: not a scan's CSV";
  return heard;
}

}  // namespace frgcat
