// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/model/StateReport.h"

#include <algorithm>

namespace frgcat::sim {

namespace {
// Writes the state as one line per fact, so that two snapshots can be compared as plain text. The
// caller takes describeState() before and after a step and gives both lists to stateChanges().
std::string recordText(const ChannelRecord& record) {
  return std::to_string(record.frequency) + " " + std::to_string(record.mode);
}
}  // namespace

std::vector<std::string> describeState(const ReceiverState& state) {
  std::vector<std::string> lines{
      "frequency " + std::to_string(state.operating().frequency),
      "mode " + std::to_string(state.operating().mode),
      std::string("lock ") + (state.locked() ? "1" : "0"),
      std::string("operation ") + (state.operation() == Operation::Vfo ? "vfo" : "memory"),
      "channel " + std::to_string(state.channel()),
      "vfo " + recordText(state.vfo()),
      "pacing " + std::to_string(state.paceMs()),
  };
  for (int channel = 1; channel <= ReceiverState::kChannelCount; ++channel) {
    // An empty channel gets no line, so the list grows when a channel is first filled.
    if (auto record = state.memory(channel))
      lines.push_back("memory " + std::to_string(channel) + " " + recordText(*record));
  }
  return lines;
}

std::vector<std::string> stateChanges(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  std::vector<std::string> changed;
  // Lines are looked up by their whole text, not by position, so a newly filled channel does not
  // make the shifted lines after it count as changed. Tuning from 1420000 to 1420001 in VFO
  // operation gives both the "frequency" and the "vfo" line; in memory operation it gives
  // "frequency" alone. A line that has vanished is not reported.
  std::copy_if(after.begin(), after.end(), std::back_inserter(changed),
               [&](const std::string& line) { return std::find(before.begin(), before.end(), line) == before.end(); });
  return changed;
}

}  // namespace frgcat::sim
