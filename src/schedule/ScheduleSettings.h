// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The schedule's settings, for every form that names what is on the air:
//   --schedule FILE  FRGCAT_SCHEDULE  a broadcast schedule (off)
//   --season A|B                      the season its winter-only and summer-only
//                                     rows hold in (default: from the file's
//                                     name, else the date's)
//   --tolerance KHZ                   how far from a row's frequency it is still
//                                     heard (default 2.5 in AM and FM, 0.5 else)
// taken out of the words before each form reads its own. Pure but for the
// environment, which is handed in.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/OnAir.h"

namespace frgcat {

inline constexpr std::uint32_t kLargestTolerance = 5000;  // 50 kHz, in 10 Hz units

struct ScheduleSettings {
  std::string path;  // empty: no schedule
  bool pathByFlag = false;
  std::optional<Season> season;
  std::optional<std::uint32_t> tolerance;  // 10 Hz units
  std::vector<std::string_view> rest;      // the other words, in order
  std::string error;                       // one line; exit 2
};

ScheduleSettings readScheduleSettings(std::span<const std::string_view> words,
                                      const char* (*environment)(const char* name));

// "6070", "5005.5", "9420.25" in kHz as 10 Hz units; nothing for other text.
std::optional<std::uint32_t> parseKhz(std::string_view text);
// 590000 as "5900.00".
std::string formatKhz(std::uint32_t frequency);

// The season a row's persistence is read in: the one given, else the file's
// name's, else the moment's.
Season seasonFor(const ScheduleSettings& settings, const UtcMoment& moment);

}  // namespace frgcat
