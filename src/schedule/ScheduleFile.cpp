// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/ScheduleFile.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "core/TextLines.h"

namespace frgcat {

namespace {

// Parses schedule text into rows, counting the lines it cannot read instead of stopping at them.
// Each line that is neither blank nor a header is split at its semicolons, and small readers turn
// the fields into numbers, days and dates, returning nothing for a bad field. One bad field
// rejects the line, except in the days, where unknown text makes the row irregular. Text fields
// are converted to UTF-8 one at a time as they are stored.
constexpr std::size_t kFieldCount = 11;
constexpr std::uint32_t kLowestKhz = 150;
constexpr std::uint32_t kHighestKhz = 30000;
constexpr std::array<std::string_view, 7> kDayNames{"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Only plain digits pass. from_chars would accept a leading minus, so signs are refused here,
// which keeps "-5" from passing as hours or as a fraction.
std::optional<int> digits(std::string_view text) {
  int value = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || text.front() == '-' || text.front() == '+')
    return std::nullopt;
  return value;
}

// "6070", "5005.5", "9420.25": rounded to 10 Hz.
std::optional<std::uint32_t> frequencyOf(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::optional<int> whole = digits(text.substr(0, point));
  if (!whole || *whole < static_cast<int>(kLowestKhz) || *whole > static_cast<int>(kHighestKhz)) return std::nullopt;
  std::uint32_t value = static_cast<std::uint32_t>(*whole) * 100;
  if (point != std::string_view::npos) {
    const std::string_view fraction = text.substr(point + 1);
    if (fraction.empty() || fraction.size() > 3 || !digits(fraction)) return std::nullopt;
    // The fraction is scaled to thousandths and then rounded half up to 10 Hz: "5005.5" gives 500,
    // then 50, so 500550 in all, and ".125" gives (125 + 5) / 10 = 13.
    int thousandths = *digits(fraction);
    for (std::size_t i = fraction.size(); i < 3; ++i) thousandths *= 10;
    value += static_cast<std::uint32_t>((thousandths + 5) / 10);
  }
  // The earlier check saw only the whole part, so 30000.01 gets this far and is refused here.
  if (value > kHighestKhz * 100) return std::nullopt;
  return value;
}

// 2400 is taken only as an end and becomes 1440, one past the last minute of the day; as a start
// it is refused.
std::optional<int> minuteOf(std::string_view text, bool end) {
  if (text.size() != 4) return std::nullopt;
  const std::optional<int> hours = digits(text.substr(0, 2));
  const std::optional<int> minutes = digits(text.substr(2));
  if (!hours || !minutes || *minutes > 59) return std::nullopt;
  if (*hours == 24 && end && *minutes == 0) return 1440;
  if (*hours > 23) return std::nullopt;
  return *hours * 60 + *minutes;
}

// Reads ddmm, so "2503" is 25 March. An empty field is valid and gives the default DayOfYear;
// nullopt is kept for malformed text.
std::optional<DayOfYear> dateOf(std::string_view text) {
  if (text.empty()) return DayOfYear{};
  if (text.size() != 4) return std::nullopt;
  const std::optional<int> day = digits(text.substr(0, 2));
  const std::optional<int> month = digits(text.substr(2));
  if (!day || !month || *day < 1 || *day > 31 || *month < 1 || *month > 12) return std::nullopt;
  return DayOfYear{*day, *month};
}

// The code is cast straight to the enumeration, so the values of Persistence must stay equal to
// the codes in the file. An empty field counts as Lasting.
std::optional<Persistence> persistenceOf(std::string_view text) {
  if (text.empty()) return Persistence::Lasting;
  const std::optional<int> code = digits(text);
  if (!code || *code < 1 || *code > 8 || *code == 7) return std::nullopt;
  return static_cast<Persistence>(*code);
}

// A day name or digit at the front of text, as 0 (Monday) to 6, taken off.
std::optional<int> takeDay(std::string_view& text) {
  if (!text.empty() && text.front() >= '1' && text.front() <= '7') {
    const int day = text.front() - '1';
    text.remove_prefix(1);
    return day;
  }
  for (std::size_t i = 0; i < kDayNames.size(); ++i)
    if (text.starts_with(kDayNames[i])) {
      text.remove_prefix(2);
      return static_cast<int>(i);
    }
  return std::nullopt;
}

// Sets a bit for each day from first to last, wrapping after Sunday: Sa-Mo is 5 to 0 and sets bits
// 5, 6 and 0, which is 97. The loop ends only on meeting last, so both must be 0 to 6, as takeDay
// returns them.
std::uint8_t dayRange(int first, int last) {
  std::uint8_t mask = 0;
  for (int day = first;; day = (day + 1) % 7) {
    mask = static_cast<std::uint8_t>(mask | (1u << day));
    if (day == last) return mask;
  }
}

bool isUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t more = 0;
    if (byte < 0x80) more = 0;
    else if (byte >= 0xC2 && byte <= 0xDF) more = 1;
    else if (byte >= 0xE0 && byte <= 0xEF) more = 2;
    else if (byte >= 0xF0 && byte <= 0xF4) more = 3;
    else return false;
    // A character cut off by the end of the text also counts as not UTF-8.
    for (std::size_t k = 1; k <= more; ++k)
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

}  // namespace

std::string asUtf8(std::string_view text) {
  if (isUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      // Latin-1 codes equal the first 256 of Unicode, so each high byte becomes two: 0xE9 gives
      // 0xC3 and 0xA9.
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

DaysField parseDays(std::string_view text) {
  if (text.empty()) return {};
  std::uint8_t mask = 0;
  std::string_view rest = text;
  // Separators are optional between days, so "MoWe", "Mo,We" and "13" all give the mask 5. One
  // unreadable piece discards the days gathered so far and makes the whole field irregular.
  while (!rest.empty()) {
    const std::optional<int> first = takeDay(rest);
    if (!first) return {0, true};
    int last = *first;
    if (rest.starts_with('-')) {
      rest.remove_prefix(1);
      const std::optional<int> end = takeDay(rest);
      if (!end) return {0, true};
      last = *end;
    }
    mask = static_cast<std::uint8_t>(mask | dayRange(*first, last));
    if (rest.starts_with(',') || rest.starts_with('/')) {
      rest.remove_prefix(1);
      // A list that ends in a separator is irregular too.
      if (rest.empty()) return {0, true};
    }
  }
  return {mask, false};
}

bool parseBroadcast(std::string_view line, Broadcast& row) {
  std::array<std::string_view, kFieldCount> fields;
  std::size_t count = 0;
  while (true) {
    const std::size_t semicolon = line.find(';');
    // All eleven fields are in, so this pass looks only at what follows the eleventh semicolon. A
    // line without that semicolon leaves the loop below instead.
    if (count == kFieldCount) {
      // Only the trailing semicolon's empty field may follow.
      if (!trimmed(line).empty() || semicolon != std::string_view::npos) return false;
      break;
    }
    fields[count++] = trimmed(line.substr(0, semicolon));
    if (semicolon == std::string_view::npos) break;
    line.remove_prefix(semicolon + 1);
  }
  if (count != kFieldCount) return false;
  const std::optional<std::uint32_t> frequency = frequencyOf(fields[0]);
  const std::string_view span = fields[1];
  const std::size_t dash = span.find('-');
  if (!frequency || dash == std::string_view::npos) return false;
  const std::optional<int> start = minuteOf(span.substr(0, dash), false);
  const std::optional<int> end = minuteOf(span.substr(dash + 1), true);
  const std::optional<Persistence> persistence = persistenceOf(fields[8]);
  const std::optional<DayOfYear> startDate = dateOf(fields[9]);
  const std::optional<DayOfYear> stopDate = dateOf(fields[10]);
  if (!start || !end || !persistence || !startDate || !stopDate) return false;
  const DaysField days = parseDays(fields[2]);
  // The row is written only after every check has passed, so a refused line leaves the caller's
  // row as it was.
  row.frequency = *frequency;
  row.startMinute = *start;
  row.endMinute = *end;
  row.days = days.days;
  row.irregular = days.irregular;
  row.daysText = asUtf8(fields[2]);
  row.itu = asUtf8(fields[3]);
  row.station = asUtf8(fields[4]);
  row.language = asUtf8(fields[5]);
  row.target = asUtf8(fields[6]);
  row.remarks = asUtf8(fields[7]);
  row.persistence = *persistence;
  row.startDate = *startDate;
  row.stopDate = *stopDate;
  return true;
}

ScheduleFile parseSchedule(std::string_view text) {
  ScheduleFile file;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int number = 0;
  while (!text.empty()) {
    const std::string_view line = takeLine(text);
    // Blank and header lines are counted too, so the numbers match those a text editor shows.
    ++number;
    if (trimmed(line).empty() || trimmed(line).starts_with("kHz")) continue;
    Broadcast row;
    if (parseBroadcast(line, row)) {
      row.line = number;
      file.rows.push_back(std::move(row));
    } else if (file.badLines++ == 0) {
      file.firstBadLine = number;
    }
  }
  return file;
}

}  // namespace frgcat
