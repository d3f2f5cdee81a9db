// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/OnAirCsv.h"

#include <cstdio>

#include "schedule/ScheduleSettings.h"

namespace frgcat {

namespace {

// Turns a list of hits into CSV text, a header line and then one line per hit in the order given.
// Frequency and times are printed as they are, since they hold only digits and a point, while the
// text fields pass through the quoting step so that a comma in a station's name cannot shift the
// columns. An end minute of 1440 prints as 2400.
std::string hhmm(int minute) {
  char text[24];
  std::snprintf(text, sizeof text, "%02d%02d", minute / 60, minute % 60);
  return text;
}

}  // namespace

std::string csvField(const std::string& text) {
  const bool plain =
      text.find_first_of(",\"\r\n") == std::string::npos &&
      (text.empty() || (text.front() != ' ' && text.back() != ' ' && text.front() != '\t' && text.back() != '\t'));
  if (plain) return text;
  std::string quoted = "\"";
  // A quote inside the field is doubled, so a"b comes out as "a""b".
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string onAirCsv(const std::vector<OnAirHit>& hits) {
  std::string text = std::string(kOnAirHeader) + "\n";
  for (const OnAirHit& hit : hits) {
    const Broadcast& row = *hit.row;
    const std::string days = hit.irregular ? "irregular (" + row.daysText + ")" : row.daysText;
    text += formatKhz(row.frequency) + "," + hhmm(row.startMinute) + "," + hhmm(row.endMinute) + "," + csvField(days) +
            "," + csvField(row.station) + "," + csvField(row.language) + "," + csvField(row.target) + "," +
            csvField(row.remarks) + "\n";
  }
  return text;
}

}  // namespace frgcat
