// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/ChannelLoader.h"

#include <algorithm>
#include <utility>

#include "receiver/PossibleReadings.h"

namespace frgcat {

ChannelLoader::ChannelLoader(Receiver& receiver, std::vector<ChannelRow> rows)
    : receiver_(receiver), rows_(std::move(rows)) {}

LoadOutcome ChannelLoader::run() {
  written_.clear();
  changed_ = false;
  const StatusBlock before = readPossibleStatusBlock(receiver_);
  plan_ = planLoad(rows_, &before);
  if (before.dialLocked()) {
    receiver_.close();
    return {LoadOutcome::Result::DialLocked, {}};
  }
  LoadOutcome outcome;
  if (stopAsked_()) {  // nothing sent but the status request: nothing to put back
    receiver_.close();
    outcome.result = LoadOutcome::Result::Interrupted;
    return outcome;
  }
  before_(before);
  perform(plan_.opening);
  std::size_t done = 0;
  for (; done < plan_.channels.size(); ++done) {
    if (done > 0 && stopAsked_()) {
      outcome.result = LoadOutcome::Result::Interrupted;
      break;
    }
    progress_({done + 1, plan_.channels.size(), secondsLeftFrom(done)});
    perform(plan_.channels[done].steps);
    // Frames go bare and back to back: without this the whole file would be
    // in the driver at once, a stop between channels too late to keep any
    // out, and the channels named as written not all the receiver's.
    receiver_.waitUntilSent();
    written_.push_back(plan_.channels[done].channel);
  }
  perform(plan_.closing(done));
  // Read back after a stop too: the answer also shows that the receiver has
  // taken every frame before the port is given up.
  outcome.notReadBack = notReadBack(readPossibleStatusBlock(receiver_));
  receiver_.close();
  if (!outcome.notReadBack.empty() && outcome.result == LoadOutcome::Result::Loaded)
    outcome.result = LoadOutcome::Result::NotReadBack;
  return outcome;
}

void ChannelLoader::perform(const std::vector<LoadStep>& steps) {
  for (const LoadStep& step : steps) {
    changed_ = true;
    const auto byte = static_cast<std::uint8_t>(step.value);
    switch (step.kind) {
      case LoadStep::Kind::VfoOperation: receiver_.vfoOperation(); break;
      case LoadStep::Kind::SetFrequency: receiver_.setFrequency(step.value); break;
      case LoadStep::Kind::SetMode: receiver_.setMode(byte); break;
      case LoadStep::Kind::Store: receiver_.storeVfoToChannel(byte); break;
      case LoadStep::Kind::Recall: receiver_.recallChannel(byte); break;
    }
  }
}

double ChannelLoader::secondsLeftFrom(std::size_t index) const {
  const LineEnds lineEnds = receiver_.lineEnds();
  double seconds = lineSeconds(plan_.closing(plan_.channels.size()), lineEnds) + statusReadSeconds(lineEnds);
  for (std::size_t i = index; i < plan_.channels.size(); ++i) seconds += lineSeconds(plan_.channels[i].steps, lineEnds);
  return seconds;
}

std::vector<int> ChannelLoader::notReadBack(const StatusBlock& after) const {
  std::vector<int> channels;
  for (const ChannelRow& row : rows_) {
    if (row.channel == kVfoRow || std::find(written_.begin(), written_.end(), row.channel) == written_.end()) continue;
    const std::optional<Record> record = after.channel(row.channel);
    if (!record || record->frequency != row.frequency || record->setting() != row.setting)
      channels.push_back(row.channel);
  }
  return channels;
}

}  // namespace frgcat
