// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/ReceiverBackend.h"

#include "core/AtScopeEnd.h"
#include "core/RunTimeError.h"

namespace frgcat {

// The status read leaves the link open; the operator's code may have had it
// closed, and finds it so again.
template <typename Operation>
auto ReceiverBackend::keepingLinkState(Operation operation) {
  const bool wasOpen = receiver_.isOpen();
  // Declared before the operation runs, so the link is closed again when the operation throws as
  // well as when it returns.
  const AtScopeEnd kept([this, wasOpen] {
    if (!wasOpen) receiver_.close();
  });
  return operation();
}

namespace {
RigReading readingOf(const OperatingData& data) {
  return {data.operating.frequency, data.operating.setting(), data.memoryOperation};
}
}  // namespace

std::optional<RigReading> ReceiverBackend::recentOperating(int maxAgeMs) {
  // The callback is optional, and calling an empty std::function would throw; with nothing
  // returned, OperatingCache goes on to a read of its own.
  if (!recent) return std::nullopt;
  const std::optional<OperatingData> data = recent(maxAgeMs);
  return data ? std::optional<RigReading>(readingOf(*data)) : std::nullopt;
}

RigReading ReceiverBackend::readOperating() {
  OperatingData data;
  try {
    data = receiver_.readOperatingData();
  } catch (const RunTimeError&) {
    // The live state hears of the failure first; the rethrow then reaches OperatingCache::refresh,
    // which has already emptied its reading.
    if (onUnanswered) onUnanswered();
    throw;
  }
  // Kept outside the try, so an error raised by this callback is not reported as an unanswered
  // read.
  if (onOperating) onOperating(data);
  return readingOf(data);
}

std::uint8_t ReceiverBackend::readMeter() { return receiver_.readMeter().value; }

bool ReceiverBackend::readDialLocked() {
  return keepingLinkState([this] { return receiver_.readStatusBlock().dialLocked(); });
}

int ReceiverBackend::readCurrentChannel() {
  return keepingLinkState([this] { return receiver_.readStatusBlock().currentChannel(); });
}

void ReceiverBackend::setFrequency(std::uint32_t frequency) { receiver_.setFrequency(frequency); }
void ReceiverBackend::setMode(ModeSetting setting) { receiver_.setMode(setting); }
void ReceiverBackend::vfoOperation() { receiver_.vfoOperation(); }
// The cast keeps only the low eight bits, so 256 would become channel 0; the caller must pass a
// number within range.
void ReceiverBackend::recallChannel(int channel) { receiver_.recallChannel(static_cast<std::uint8_t>(channel)); }
void ReceiverBackend::storeVfoToChannel(int channel) {
  receiver_.storeVfoToChannel(static_cast<std::uint8_t>(channel));
}
void ReceiverBackend::setDialLock(bool locked) {
  if (locked) receiver_.lockDial();
  else receiver_.unlockDial();
}

}  // namespace frgcat
