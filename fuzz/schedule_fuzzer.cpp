// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule reader on any text, as listeners download it or an editor
// leaves it. Every row it takes is a broadcast the receiver's band holds with
// a span inside the day, each line is a row, bad or skipped, names come out
// as UTF-8, and the lookups and the CSV of what is on the air take every row.
//
// Input: the file's text, byte for byte.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "schedule/OnAirCsv.h"
#include "schedule/ScheduleFile.h"
#include "schedule/ScheduleIndex.h"

namespace {

int lineCount(std::string_view text) {
  int lines = 0;
  for (std::size_t at = 0; at < text.size(); ++lines) {
    const std::size_t end = text.find('\n', at);
    at = end == std::string_view::npos ? text.size() : end + 1;
  }
  return lines;
}

bool validUtf8(const std::string& text) { return frgcat::asUtf8(text) == text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const frgcat::ScheduleFile file = frgcat::parseSchedule(text);
  const int lines = lineCount(text);
  FUZZ_CHECK(file.badLines >= 0 && static_cast<int>(file.rows.size()) + file.badLines <= lines);
  FUZZ_CHECK((file.badLines == 0) == (file.firstBadLine == 0));
  FUZZ_CHECK(file.firstBadLine <= lines);
  int previous = 0;
  for (const frgcat::Broadcast& row : file.rows) {
    FUZZ_CHECK(row.line > previous && row.line <= lines && row.line != file.firstBadLine);
    previous = row.line;
    FUZZ_CHECK(row.frequency >= 15'000 && row.frequency <= 3'000'000);
    FUZZ_CHECK(row.startMinute >= 0 && row.startMinute < 1440 && row.endMinute >= 0 && row.endMinute <= 1440);
    FUZZ_CHECK(row.irregular || row.days != 0);
    for (const std::string* field : {&row.station, &row.language, &row.target, &row.remarks, &row.daysText, &row.itu})
      FUZZ_CHECK(validUtf8(*field));
  }
  const frgcat::ScheduleIndex index(file.rows, frgcat::Season::B);
  const frgcat::UtcMoment moment = *frgcat::utcMomentOn(2026, 12, 28, 18 * 60 + 30);
  const std::size_t all = index.onAir(moment).size();
  FUZZ_CHECK(all <= file.rows.size());
  const std::string csv = frgcat::onAirCsv(index.onAir(moment));
  FUZZ_CHECK(csv.starts_with(frgcat::kOnAirHeader));
  for (const frgcat::Broadcast& row : file.rows) FUZZ_CHECK(index.onAir(row.frequency, 0, moment).size() <= all);
  return 0;
}
