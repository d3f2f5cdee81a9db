// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/ScheduleSettings.h"

#include <array>
#include <charconv>

namespace frgcat {

namespace {

// Takes the schedule's own flags out of the command-line words and leaves the others in rest for
// later parsing. Values are first collected as text, which is how a repeated flag is noticed, and
// then checked together; the first problem goes into error. The two kHz functions convert between
// text and the 10 Hz units used for frequencies, and the season is settled last, once settings and
// a moment are known.
enum Flag : std::size_t { kSchedule, kSeason, kTolerance, kFlagCount };
// In the order of Flag, as a name's position here is the index its value is stored under.
constexpr std::array<std::string_view, kFlagCount> kFlags{"--schedule", "--season", "--tolerance"};

std::string checkValues(const std::array<std::optional<std::string>, kFlagCount>& given, ScheduleSettings& s) {
  if (given[kSeason]) {
    if (*given[kSeason] == "A" || *given[kSeason] == "a") s.season = Season::A;
    else if (*given[kSeason] == "B" || *given[kSeason] == "b") s.season = Season::B;
    else return "--season must be A (summer) or B (winter), not \"" + *given[kSeason] + "\"";
  }
  if (given[kTolerance]) {
    s.tolerance = parseKhz(*given[kTolerance]);
    if (!s.tolerance || *s.tolerance > kLargestTolerance)
      return "--tolerance must be kHz from 0 to 50 (up to two decimals), not \"" + *given[kTolerance] + "\"";
  }
  if (given[kSchedule] && given[kSchedule]->empty()) return "--schedule needs a file";
  return {};
}

}  // namespace

std::optional<std::uint32_t> parseKhz(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
  // The upper limit keeps the next step within 32 bits: 1,000,000 * 100 + 99 is far below the
  // largest value.
  if (whole.empty() || ec != std::errc{} || end != whole.data() + whole.size() || value > 1'000'000) return {};
  value *= 100;
  if (point == std::string_view::npos) return value;
  const std::string_view fraction = text.substr(point + 1);
  if (fraction.empty() || fraction.size() > 2) return {};
  for (const char c : fraction)
    if (c < '0' || c > '9') return {};
  // A single digit counts tenths: "9420.5" gives 50 and so 942050, while "9420.05" gives 5 and so
  // 942005.
  const std::uint32_t hundredths =
      static_cast<std::uint32_t>((fraction[0] - '0') * 10 + (fraction.size() == 2 ? fraction[1] - '0' : 0));
  return value + hundredths;
}

std::string formatKhz(std::uint32_t frequency) {
  // The zero is put back for values below 10, so 942005 prints as "9420.05" and not "9420.5".
  const std::string hundredths = std::to_string(frequency % 100);
  return std::to_string(frequency / 100) + "." + (hundredths.size() == 1 ? "0" : "") + hundredths;
}

ScheduleSettings readScheduleSettings(std::span<const std::string_view> words,
                                      const char* (*environment)(const char* name)) {
  ScheduleSettings settings;
  std::array<std::optional<std::string>, kFlagCount> given;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    std::size_t flag = 0;
    while (flag < kFlagCount && kFlags[flag] != name) ++flag;
    if (flag == kFlagCount) {
      settings.rest.push_back(word);
      continue;
    }
    if (given[flag]) {
      settings.error = std::string(name) + " given twice";
      return settings;
    }
    // After an equals sign the value may be empty. Otherwise the next word is taken whatever it
    // looks like, even if it starts with dashes.
    if (equals != std::string_view::npos) given[flag] = std::string(word.substr(equals + 1));
    else if (i + 1 < words.size()) given[flag] = std::string(words[++i]);
    else {
      settings.error = std::string(name) + " needs a value";
      return settings;
    }
  }
  settings.error = checkValues(given, settings);
  settings.pathByFlag = given[kSchedule].has_value();
  // The environment is asked only when the flag is absent, and a null answer leaves the path as it
  // was.
  if (given[kSchedule]) settings.path = *given[kSchedule];
  else if (const char* fromEnvironment = environment("FRGCAT_SCHEDULE")) settings.path = fromEnvironment;
  return settings;
}

// The file's name outranks the date, so sked-A26.csv is read as summer even in December.
Season seasonFor(const ScheduleSettings& settings, const UtcMoment& moment) {
  if (settings.season) return *settings.season;
  if (const std::optional<Season> named = seasonFromFileName(settings.path)) return *named;
  return seasonOf(moment);
}

}  // namespace frgcat
