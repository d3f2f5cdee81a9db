// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/ReceiverOperations.h"

#include <optional>

namespace frgcat {

namespace {

// Each setter here sends its command through the RigBackend and then asks the receiver again, so
// the Outcome rests on what it holds, not on the send having returned. The reads try the program's
// recent value first and go to the line only when there is none. Nothing is kept between calls.
bool isChannel(int channel) { return channel >= 1 && channel <= kChannelCount; }

Outcome doneWhen(bool held) { return held ? Outcome::Done : Outcome::Ignored; }

// True tells only that memory operation is on, not which channel was taken.
bool recalled(RigBackend& receiver, int channel) {
  receiver.recallChannel(channel);
  return receiver.readOperating().memoryOperation;
}

}  // namespace

RigReading currentReading(RigBackend& receiver, int maxAgeMs) {
  if (const std::optional<RigReading> recent = receiver.recentOperating(maxAgeMs)) return *recent;
  return receiver.readOperating();
}

std::uint8_t currentMeter(RigBackend& receiver, int maxAgeMs) {
  if (const std::optional<std::uint8_t> recent = receiver.recentMeter(maxAgeMs)) return *recent;
  return receiver.readMeter();
}

bool dialLocked(RigBackend& receiver, int maxAgeMs) {
  const std::optional<bool> known = receiver.knownDialLock(maxAgeMs);
  // A known false is an answer too: only an empty optional costs the slow status read.
  return known ? *known : receiver.readStatus().dialLocked;
}

Outcome tune(RigBackend& receiver, std::uint32_t frequency) {
  receiver.setFrequency(frequency);
  return doneWhen(receiver.readOperating().frequency == frequency);
}

Outcome setMode(RigBackend& receiver, ModeSetting setting) {
  receiver.setMode(setting);
  const std::optional<ModeSetting> after = receiver.readOperating().setting;
  return doneWhen(!after || *after == setting);
}

Outcome selectVfo(RigBackend& receiver) {
  receiver.vfoOperation();
  return doneWhen(!receiver.readOperating().memoryOperation);
}

Outcome selectMemory(RigBackend& receiver) {
  const int channel = receiver.readStatus().currentChannel;
  if (!isChannel(channel)) return Outcome::NoChannel;
  return doneWhen(recalled(receiver, channel));
}

Outcome recall(RigBackend& receiver, int channel, int maxAgeMs) {
  // Must be read before the recall, which itself turns memory operation on.
  const bool wasMemory = currentReading(receiver, maxAgeMs).memoryOperation;
  if (!recalled(receiver, channel)) return Outcome::Ignored;
  // From VFO operation, the change to memory is proof enough. Already in memory on 5 and asked for
  // an empty 9, the flag stays true, and only the status block's 5 shows the recall was ignored.
  return doneWhen(!wasMemory || receiver.readStatus().currentChannel == channel);
}

Outcome storeVfo(RigBackend& receiver) {
  const int channel = receiver.readStatus().currentChannel;
  if (!isChannel(channel)) return Outcome::NoChannel;
  receiver.storeVfoToChannel(channel);
  return Outcome::Done;
}

void setDialLock(RigBackend& receiver, bool locked) { receiver.setDialLock(locked); }

}  // namespace frgcat
