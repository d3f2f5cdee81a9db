// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A broadcast schedule file: semicolon-separated lines of eleven fields,
//
//   kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;
//   6070;1800-1900;Mo-Fr;D;Radio Example;D;Eu;k;1;;;
//
// frequency (kHz, 150 to 30000), time span (HHMM-HHMM, 2400 as an end), days,
// ITU country, station, language, target, remarks, persistence (1 to 6 or 8),
// start and stop dates (ddmm); a trailing semicolon ends each line. Lines may
// end in CR LF, and text may be UTF-8 or Latin-1: a line that is not UTF-8 is
// read as Latin-1 and kept as UTF-8. Pure.
#include <cstddef>
#include <string_view>
#include <vector>

#include "schedule/Broadcast.h"

namespace frgcat {

// Larger than any schedule listeners publish, small enough to read whole.
inline constexpr std::size_t kLargestSchedule = std::size_t{16} * 1024 * 1024;

struct ScheduleFile {
  std::vector<Broadcast> rows;  // in file order
  int badLines = 0;             // lines that are no row, skipped
  int firstBadLine = 0;         // from 1; 0 when there is none
};

// Raises nothing. Header lines (starting "kHz"), blank lines and a leading
// byte-order mark are neither rows nor bad.
ScheduleFile parseSchedule(std::string_view text);

// One line's fields as a row, or false. Exposed for the table of forms.
bool parseBroadcast(std::string_view line, Broadcast& row);

// The days field: empty is daily; Mo Tu We Th Fr Sa Su alone, in lists
// (MoWe, Mo,We) and ranges (Mo-Fr, Sa-Mo); digits with 1 Monday (1245, 1-5).
// Anything else is a day word of its own: irregular.
struct DaysField {
  std::uint8_t days = kEveryDay;
  bool irregular = false;
};
DaysField parseDays(std::string_view text);

// Latin-1 bytes as UTF-8; valid UTF-8 is left as it is.
std::string asUtf8(std::string_view text);

}  // namespace frgcat
