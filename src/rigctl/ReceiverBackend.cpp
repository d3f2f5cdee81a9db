// SPDX-License-Identifier: GPL-3.0-or-later
#include "rigctl/ReceiverBackend.h"

#include "core/AtScopeEnd.h"
#include "core/ErrorAdvice.h"
#include "core/RunTimeError.h"
#include "receiver/LinkGuard.h"
#include "receiver/PossibleReadings.h"

namespace frgcat {

namespace {

RigReading readingOf(const OperatingData& data) {
  return {data.operating.frequency, data.operating.setting(), data.memoryOperation};
}

}  // namespace

ReceiverBackend::ReceiverBackend(Receiver& receiver, const Clock& clock, ServerLog& log)
    : receiver_(receiver), live_(receiver.live()), clock_(clock), log_(log) {}

// The status read leaves the link open; the operator's code may have had it
// closed, and finds it so again. Any answer clears "no answer" on the band.
template <typename Operation>
auto ReceiverBackend::exchange(Operation operation, Answer answer) {
  // Every frame of the network front goes out bare, whatever the screen's
  // commands send on the same receiver.
  const LineEnds screens = receiver_.lineEnds();
  receiver_.setLineEnds(LineEnds::None);
  const AtScopeEnd restored([this, screens] { receiver_.setLineEnds(screens); });
  try {
    if (reopen_ && !receiver_.isOpen()) receiver_.reopen();
    reopen_ = false;
    const LinkGuard held(receiver_, LinkHold::AsFound);
    auto result = operation();
    // A frame that went out tells nothing of a receiver that is switched off.
    if (answer == Answer::Read) {
      if (lost_) log_.event("the receiver answers again");
      lost_ = false;
    }
    return result;
  } catch (const RunTimeError& error) {
    failed(error);
    throw;
  }
}

void ReceiverBackend::failed(const RunTimeError& error) {
  live_.setUnanswered();  // no reading, no dial lock served until it answers
  // A port that has gone must be opened afresh. A receiver that only stays
  // silent keeps its port: opening it again would wait for DSR each time,
  // and every request throws away what still waits on the line.
  if (error.number() != err::kDeviceTimeout && receiver_.isOpen()) {
    receiver_.close();
    reopen_ = true;
  }
  if (!lost_ && !quiet_) log_.event("receiver lost: " + errorReport(error));
  lost_ = true;
}

void ReceiverBackend::readAnswered() {
  if (lost_) log_.event("the receiver answers again");
  lost_ = false;
}

void ReceiverBackend::holdOpen() {
  reopen_ = true;
  quiet_ = true;
  const AtScopeEnd spoken([this] { quiet_ = false; });
  exchange([] { return 0; }, Answer::None);
}

std::optional<RigReading> ReceiverBackend::recentOperating(int maxAgeMs) {
  const std::optional<OperatingData> data = live_.operating(clock_.nowMs(), maxAgeMs);
  // What the dial follower kept for the screen's mark is no reading to serve.
  if (!data || !impossibleIn(*data).empty()) return std::nullopt;
  return readingOf(*data);
}

RigReading ReceiverBackend::readOperating() {
  return exchange(
      [this] {
        // Stamped at the request: no reading served is older than its limit,
        // counted from when the receiver was asked.
        const std::int64_t askedAtMs = clock_.nowMs();
        const OperatingData data = readPossibleOperatingData(receiver_);
        live_.setOperating(data, askedAtMs);
        return readingOf(data);
      },
      Answer::Read);
}

std::optional<std::uint8_t> ReceiverBackend::recentMeter(int maxAgeMs) {
  const std::optional<MeterReading> reading = live_.meter(clock_.nowMs(), maxAgeMs);
  return reading ? std::optional<std::uint8_t>(reading->value) : std::nullopt;
}

std::uint8_t ReceiverBackend::readMeter() {
  return exchange(
      [this] {
        const std::int64_t askedAtMs = clock_.nowMs();  // as the operating data's
        const MeterReading reading = receiver_.readMeter();
        live_.setMeter(reading, askedAtMs);
        return reading.value;
      },
      Answer::Read);
}

RigStatus ReceiverBackend::readStatus() {
  return exchange(
      [this] {
        const std::int64_t askedAtMs = clock_.nowMs();
        const StatusBlock block = readPossibleStatusBlock(receiver_);
        // The block holds the operating record too: the band shows it, and the
        // clients' next f and m need no read of their own.
        live_.setOperating(OperatingData{block.memoryOperation(), block.operating(), {}}, askedAtMs);
        return RigStatus{block.dialLocked(), block.currentChannel()};
      },
      Answer::Read);
}

void ReceiverBackend::setFrequency(std::uint32_t frequency) {
  exchange([&] { return receiver_.setFrequency(frequency), 0; }, Answer::None);
}
void ReceiverBackend::setMode(ModeSetting setting) {
  exchange([&] { return receiver_.setMode(setting), 0; }, Answer::None);
}
void ReceiverBackend::vfoOperation() {
  exchange([&] { return receiver_.vfoOperation(), 0; }, Answer::None);
}
void ReceiverBackend::recallChannel(int channel) {
  exchange([&] { return receiver_.recallChannel(static_cast<std::uint8_t>(channel)), 0; }, Answer::None);
}
void ReceiverBackend::storeVfoToChannel(int channel) {
  exchange([&] { return receiver_.storeVfoToChannel(static_cast<std::uint8_t>(channel)), 0; }, Answer::None);
}
void ReceiverBackend::setDialLock(bool locked) {
  exchange(
      [&] {
        if (locked) receiver_.lockDial();
        else receiver_.unlockDial();
        return 0;
      },
      Answer::None);
}

}  // namespace frgcat
