// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Memory channels planned from what is on the air: a channel a frequency,
// named from its stations, as a channel file the load takes
// (channel,frequency_khz,mode,filter,name). Pure.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "schedule/ScheduleIndex.h"

namespace frgcat {

inline constexpr int kPlanChannels = 52;

struct PlanOptions {
  std::optional<std::uint32_t> from;  // 10 Hz units, both or neither
  std::optional<std::uint32_t> to;
  std::string language;  // empty: any; else one of a row's languages (E, or E of "E,F")
  std::string target;    // empty: any
  // The meter a scan read by frequency (10 Hz units); nothing: not asked.
  // A frequency is heard at the strongest reading within the tolerance.
  std::optional<std::map<std::uint32_t, int>> heard;
  int level = 0;  // with heard: the weakest reading kept
  std::uint32_t tolerance = kWideTolerance;
  int first = 1;  // the first channel filled
};

struct PlannedChannel {
  int channel = 0;
  std::uint32_t frequency = 0;
  std::string mode = "AM";  // as the channel file names it
  std::string filter = "wide";
  std::string name;
  int heard = -1;  // the reading it was chosen by, or -1
  bool operator==(const PlannedChannel&) const = default;
};

struct MemoryPlan {
  std::vector<PlannedChannel> channels;
  int leftOut = 0;  // frequencies that found no channel
};

// The hits (on air at the moment) that pass the options, a channel a
// frequency: strongest first when heard is given, else by frequency, from
// channel first up to 52. The mode is AM with its normal filter unless a
// row's remarks name another (USB, LSB, CW, FM, AM-N).
MemoryPlan planMemory(const std::vector<OnAirHit>& hits, const PlanOptions& options);

// The channel file of the plan, header first, lines ending in LF.
std::string channelFileText(const MemoryPlan& plan);

}  // namespace frgcat
