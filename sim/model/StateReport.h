// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state as lines of text, for the state file and for the log's
// state-change lines. Pure.
#include <string>
#include <vector>

#include "sim/model/ReceiverState.h"

namespace frgcat::sim {

// "frequency N", "mode M", "lock 0|1", "operation vfo|memory", "channel C",
// "vfo N M", "pacing MS", then "memory K N M" for each channel that holds a
// record, in channel order. Raises nothing.
std::vector<std::string> describeState(const ReceiverState& state);

// The lines of after that are not in before, in after's order: what a frame
// changed. Raises nothing.
std::vector<std::string> stateChanges(const std::vector<std::string>& before, const std::vector<std::string>& after);

}  // namespace frgcat::sim
