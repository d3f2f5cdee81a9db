// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/model/ReceiverState.h"

#include <algorithm>

namespace frgcat::sim {

namespace {
// Keeps the operating record and the VFO record in step. Tuning and mode changes go through
// setOperating(), which also writes the VFO while in VFO operation; recall() leaves the VFO alone,
// so selectVfo() can return to it. Channel numbers start at 1 and sit in the array at channel - 1.
// The tuning methods do not look at the dial lock: actOnFrame() tests it before it runs an effect.
std::uint32_t clampFrequency(std::int64_t frequency) {
  return static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(frequency, ReceiverState::kMinFrequency, ReceiverState::kMaxFrequency));
}
}  // namespace

// vfo_ copies operating_, so operating_ must stay declared first in the class; members are built
// in that order.
ReceiverState::ReceiverState(std::uint32_t startFrequency)
    : operating_{clampFrequency(startFrequency), kStartMode}, vfo_(operating_) {}

std::optional<ChannelRecord> ReceiverState::memory(int channel) const {
  if (!isValidChannel(channel)) return std::nullopt;
  return memories_[static_cast<std::size_t>(channel - 1)];
}

bool ReceiverState::isValidChannel(int channel) { return channel >= 1 && channel <= kChannelCount; }

void ReceiverState::setOperating(const ChannelRecord& record) {
  operating_ = record;
  if (operation_ == Operation::Vfo) vfo_ = record;
}

bool ReceiverState::tuneTo(std::uint32_t frequency) {
  if (frequency < kMinFrequency || frequency > kMaxFrequency) return false;
  setOperating({frequency, operating_.mode});
  return true;
}

void ReceiverState::tuneBy(std::int64_t delta) {
  // The sum is signed and 64 bits wide, so a step below zero is clamped instead of wrapping: 5,000
  // - 6,000 = -1,000 becomes 5,000.
  setOperating({clampFrequency(std::int64_t{operating_.frequency} + delta), operating_.mode});
}

bool ReceiverState::setMode(std::uint8_t mode) {
  if (mode >= kModeCount) return false;
  setOperating({operating_.frequency, mode});
  return true;
}

void ReceiverState::selectVfo() {
  operation_ = Operation::Vfo;
  operating_ = vfo_;
}

RecallResult ReceiverState::recall(int channel) {
  if (!isValidChannel(channel)) return RecallResult::InvalidChannel;
  const auto& record = memories_[static_cast<std::size_t>(channel - 1)];
  if (!record) return RecallResult::EmptyChannel;
  operation_ = Operation::Memory;
  channel_ = channel;
  // A copy, so tuning away from a recalled channel leaves its stored record as it was until
  // store() is called.
  operating_ = *record;
  return RecallResult::Recalled;
}

bool ReceiverState::store(int channel) {
  if (!isValidChannel(channel)) return false;
  memories_[static_cast<std::size_t>(channel - 1)] = operating_;
  return true;
}

bool ReceiverState::preset(int channel, const ChannelRecord& record) {
  if (!isValidChannel(channel)) return false;
  memories_[static_cast<std::size_t>(channel - 1)] = record;
  return true;
}

}  // namespace frgcat::sim
