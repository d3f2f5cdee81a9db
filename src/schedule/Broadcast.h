// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One row of a broadcast schedule: a station on a frequency between two UTC
// times on some days, as listeners' schedule files give it.
#include <cstdint>
#include <string>

namespace frgcat {

// The days a broadcast goes out: bit 0 Monday to bit 6 Sunday.
inline constexpr std::uint8_t kEveryDay = 0x7F;

// How long a row holds, the schedule's own codes.
enum class Persistence : std::uint8_t {
  Lasting = 1,
  NorthernShift = 2,  // lasting, times kept through northern daylight saving
  SouthernShift = 3,
  WinterOnly = 4,
  SummerOnly = 5,
  BetweenDates = 6,
  Inactive = 8,
};

// A day of the year as the schedule writes it (ddmm), or 0 for none.
struct DayOfYear {
  int day = 0;
  int month = 0;
  bool given() const { return month != 0; }
  bool operator==(const DayOfYear&) const = default;
};

struct Broadcast {
  std::uint32_t frequency = 0;  // 10 Hz units
  int startMinute = 0;          // minutes after 0000 UTC, 0 to 1439
  int endMinute = 0;            // 1 to 1440 (2400); below startMinute when the span crosses midnight
  std::uint8_t days = kEveryDay;
  // A day word the days cannot say (irr, alt, Ram, 15Sep, IX, ...): such a
  // row is on air only "irregularly" and is shown as such, never as daily.
  bool irregular = false;
  std::string daysText;  // as the file gives it
  std::string itu;
  std::string station;
  std::string language;
  std::string target;
  std::string remarks;
  Persistence persistence = Persistence::Lasting;
  DayOfYear startDate;
  DayOfYear stopDate;
  int line = 0;  // in the file, from 1
  bool operator==(const Broadcast&) const = default;
};

}  // namespace frgcat
