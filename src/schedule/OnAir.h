// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When a schedule's row is on air: its UTC span holds the time (a span may
// cross midnight; its days are then the days it starts on), its days hold
// the day, and its persistence allows it (inactive never; winter-only and
// summer-only in their season; between-dates between them). A row with a day
// word of its own is "irregular": on air in its span, shown as such. Pure.
#include <cstdint>
#include <optional>
#include <string_view>

#include "schedule/Broadcast.h"

namespace frgcat {

// A moment in UTC as the schedule reads it.
struct UtcMoment {
  int minute = 0;   // after 0000 UTC, 0 to 1439
  int weekday = 0;  // 0 Monday to 6 Sunday
  int day = 1;      // 1 to 31
  int month = 1;    // 1 to 12
  int year = 1970;
  bool operator==(const UtcMoment&) const = default;
};

// Seconds since 1970-01-01 00:00 UTC, without the C library's time zone.
UtcMoment utcMomentAt(std::int64_t unixSeconds);
// The moment at minute of that date; nothing for a date that is none.
std::optional<UtcMoment> utcMomentOn(int year, int month, int day, int minute);
// The seconds since 1970 of the moment's minute: utcMomentAt's inverse.
std::int64_t unixSecondsOf(const UtcMoment& moment);
// The moment the day before, at the same minute.
UtcMoment dayBefore(const UtcMoment& moment);

// A = summer (the last Sunday of March to the last Sunday of October), B =
// winter, as schedules are published.
enum class Season { A, B };
Season seasonOf(const UtcMoment& moment);
// "sked-A26.csv" is A; nothing when the name says no season.
std::optional<Season> seasonFromFileName(std::string_view path);

enum class OnAirState { Off, On, Irregular };

// Whether the row is on air at the moment, in the season given.
OnAirState onAirAt(const Broadcast& row, const UtcMoment& moment, Season season);

// How far from a row's frequency it is still the one heard: 2.5 kHz in AM
// and FM, 0.5 kHz in the other modes (10 Hz units).
inline constexpr std::uint32_t kWideTolerance = 250;
inline constexpr std::uint32_t kNarrowTolerance = 50;

}  // namespace frgcat
