// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A channel plan to start the receiver with, read from CSV:
//   channel,frequency_khz,mode,filter,name
//   5,7050.00,LSB,wide,40 m net
//   VFO,14200.00,USB,wide,
// The header first; then one row a channel: 1 to 52 or VFO, the frequency in
// kHz with up to two decimals (50 to 30000), LSB USB CW AM FM, wide or narrow
// (narrow only for CW and AM; empty is wide). Fields may be in double quotes;
// the name is the operator's and is ignored. A leading byte-order mark is
// skipped; lines starting with '#' are comments. Every file frgcat loads is
// read here with the same meaning. Pure.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/model/ReceiverState.h"

namespace frgcat::sim {

struct MemoryPlan {
  std::optional<ChannelRecord> vfo;
  std::vector<std::pair<int, ChannelRecord>> channels;  // in file order
  bool operator==(const MemoryPlan&) const = default;
};

struct ParsedPlan {
  MemoryPlan plan;
  std::string error;  // "line 4: ..."; empty when the file is good
};

inline constexpr std::string_view kMemoryPlanHeader = "channel,frequency_khz,mode,filter,name";

// Raises nothing: a bad line gives the error and an empty plan.
ParsedPlan parseMemoryPlan(std::string_view text);

// Stores the channels and tunes the VFO to its row. Raises nothing.
void applyMemoryPlan(ReceiverState& state, const MemoryPlan& plan);

}  // namespace frgcat::sim
