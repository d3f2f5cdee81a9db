// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/OnAir.h"

#include <cctype>

namespace frgcat {

namespace {

// Decides whether a schedule row is on the air at a UTC moment, and supplies the calendar
// arithmetic for it. Dates are converted to and from a count of days since 1970, so weekdays, the
// previous day and date checks come down to integer sums without the system's time zone. onAirAt
// first tests the time of day, then finds the day on which the broadcast started, and judges
// season, dates and weekday by that day. The season is passed in by the caller, who can get it
// from seasonOf or seasonFromFileName.
constexpr std::int64_t kSecondsADay = 86'400;

// Days since 1970-01-01 to a civil date (the proleptic Gregorian calendar).
struct CivilDate {
  int year, month, day;
};
// Years are counted from 1 March so that a leap day comes last, in eras of 400 years or 146097
// days. Day 0 becomes 719468: era 4, day 135080 of it, year 369, day 306 of that year, month index
// 10, which is January. January and February belong to the next civil year, giving 1600 + 369 + 1
// = 1970.
CivilDate civilFromDays(std::int64_t days) {
  days += 719'468;
  const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const std::int64_t dayOfEra = days - era * 146'097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

// The inverse of civilFromDays. The day isn't checked: 31 April simply yields the number of 1 May,
// which utcMomentOn uses to detect such dates.
std::int64_t daysFromCivil(int year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146'097 + dayOfEra - 719'468;
}

UtcMoment momentOfDay(std::int64_t days, int minute) {
  const CivilDate date = civilFromDays(days);
  // 1970-01-01 was a Thursday (3 counting from Monday).
  const int weekday = static_cast<int>(((days % 7) + 7 + 3) % 7);
  return {minute, weekday, date.day, date.month, date.year};
}

// The day of the month of the last Sunday of a 31-day month.
int lastSunday(int year, int month) {
  const std::int64_t last = daysFromCivil(year, month, 31);
  const int weekday = static_cast<int>(((last % 7) + 7 + 3) % 7);
  // Steps back from the 31st by the days since Sunday. 31 March 2026 is a Tuesday (1), so the
  // result is 31 - 2 = 29.
  return 31 - (weekday + 1) % 7;
}

// Good for comparing dates within a year, not for counting days: 29 March is 329 and 1 April 401.
int dayNumber(int month, int day) { return month * 100 + day; }

bool betweenDates(const Broadcast& row, const UtcMoment& moment) {
  const int today = dayNumber(moment.month, moment.day);
  const bool afterStart = !row.startDate.given() || today >= dayNumber(row.startDate.month, row.startDate.day);
  const bool beforeStop = !row.stopDate.given() || today <= dayNumber(row.stopDate.month, row.stopDate.day);
  // A stop earlier than the start wraps: from 1215 to 115, 20 December passes the first test and
  // 10 January the second, while 1 June passes neither.
  if (row.startDate.given() && row.stopDate.given() &&
      dayNumber(row.stopDate.month, row.stopDate.day) < dayNumber(row.startDate.month, row.startDate.day))
    return afterStart || beforeStop;  // over the turn of the year
  return afterStart && beforeStop;
}

bool persistenceAllows(const Broadcast& row, const UtcMoment& startDay, Season season) {
  switch (row.persistence) {
    case Persistence::Inactive: return false;
    case Persistence::WinterOnly: return season == Season::B;
    case Persistence::SummerOnly: return season == Season::A;
    case Persistence::BetweenDates: return betweenDates(row, startDay);
    // Lasting rows and both shift codes hold in either season.
    default: return true;
  }
}

}  // namespace

UtcMoment utcMomentAt(std::int64_t unixSeconds) {
  std::int64_t days = unixSeconds / kSecondsADay;
  std::int64_t seconds = unixSeconds % kSecondsADay;
  // The remainder takes the sign of the time, so second -1 is moved to 86399 of the day before.
  if (seconds < 0) {
    seconds += kSecondsADay;
    --days;
  }
  return momentOfDay(days, static_cast<int>(seconds / 60));
}

std::optional<UtcMoment> utcMomentOn(int year, int month, int day, int minute) {
  if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1 || minute < 0 || minute > 1439)
    return std::nullopt;
  const UtcMoment moment = momentOfDay(daysFromCivil(year, month, day), minute);
  if (moment.day != day) return std::nullopt;  // 31 April and the like
  return moment;
}

std::int64_t unixSecondsOf(const UtcMoment& moment) {
  return daysFromCivil(moment.year, moment.month, moment.day) * kSecondsADay + std::int64_t{moment.minute} * 60;
}

UtcMoment dayBefore(const UtcMoment& moment) {
  return momentOfDay(daysFromCivil(moment.year, moment.month, moment.day) - 1, moment.minute);
}

Season seasonOf(const UtcMoment& moment) {
  const int today = dayNumber(moment.month, moment.day);
  const bool summer =
      today >= dayNumber(3, lastSunday(moment.year, 3)) && today < dayNumber(10, lastSunday(moment.year, 10));
  return summer ? Season::A : Season::B;
}

std::optional<Season> seasonFromFileName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The season's letter after a dash or underscore, then two digits of the year.
  for (std::size_t i = 1; i + 2 < name.size(); ++i) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    if ((name[i - 1] == '-' || name[i - 1] == '_') && (letter == 'A' || letter == 'B') &&
        std::isdigit(static_cast<unsigned char>(name[i + 1])) != 0 &&
        std::isdigit(static_cast<unsigned char>(name[i + 2])) != 0 &&
        (i + 3 == name.size() || std::isdigit(static_cast<unsigned char>(name[i + 3])) == 0))
      return letter == 'A' ? Season::A : Season::B;
  }
  return std::nullopt;
}

OnAirState onAirAt(const Broadcast& row, const UtcMoment& moment, Season season) {
  const int t = moment.minute;
  bool inSpan = false;
  bool startedYesterday = false;
  // Equal start and end times mean the whole day, not an empty span.
  const bool allDay = row.startMinute == row.endMinute || (row.startMinute == 0 && row.endMinute == 1440);
  if (allDay) {
    inSpan = true;
  } else if (row.startMinute < row.endMinute) {
    inSpan = t >= row.startMinute && t < row.endMinute;
  } else {
    // A span across midnight: from its start to the end of the day, or from
    // midnight to its end on the day after it started.
    inSpan = t >= row.startMinute || t < row.endMinute;
    // For 2200 to 0200, 0100 belongs to the broadcast that began the day before, and 2300 to
    // today's.
    startedYesterday = t < row.startMinute && t < row.endMinute;
  }
  if (!inSpan) return OnAirState::Off;
  const UtcMoment startDay = startedYesterday ? dayBefore(moment) : moment;
  if (!persistenceAllows(row, startDay, season)) return OnAirState::Off;
  // Returned before the weekday is tested, so the days of an irregular row have no say.
  if (row.irregular) return OnAirState::Irregular;
  // At 0100 on a Monday, a span begun at 2200 tests Sunday's bit, 1 << 6.
  return (row.days & (1u << startDay.weekday)) != 0 ? OnAirState::On : OnAirState::Off;
}

}  // namespace frgcat
