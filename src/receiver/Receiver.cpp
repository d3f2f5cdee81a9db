// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/Receiver.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/AtScopeEnd.h"
#include "receiver/CatFrame.h"

namespace frgcat {

namespace {

constexpr int kFrameBytes = 5;
constexpr std::size_t kSleepingAnswerBytes = 19;  // the short reads; the status block's read watches for Ctrl+C
constexpr int kSleepMarginMs = 5;

// Runs one exchange on the link as it is, or on a link opened for it and
// closed again afterwards, an error included.
template <typename Exchange>
auto onLink(CatLink& link, Exchange exchange) {
  if (link.isOpen()) return exchange();
  link.openLink();
  const AtScopeEnd closed([&link] { link.closeLink(); });
  return exchange();
}

}  // namespace

Receiver::Receiver(CatLink& link, LineEnds lineEnds) : link_(link), lineEnds_(lineEnds) {}

void Receiver::reopen() {
  link_.closeLink();
  link_.openLink();
}

void Receiver::close() { link_.closeLink(); }

bool Receiver::isOpen() const { return link_.isOpen(); }

void Receiver::send(const CatFrame& frame) {
  onLink(link_, [&] { sendFrame(link_, asSent(frame, lineEnds_)); });
}

void Receiver::setFrequency(std::uint32_t frequency) { send(frames::setFrequency(frequency)); }

void Receiver::stepMegahertz(Direction direction) {
  send(direction == Direction::Up ? frames::up1MHz : frames::down1MHz);
}

void Receiver::fineStep(Direction direction) {
  send(direction == Direction::Up ? frames::fineTuningUp : frames::fineTuningDown);
}

void Receiver::recallChannel(std::uint8_t channel) { send(frames::recallMemoryChannel(channel)); }

void Receiver::storeVfoToChannel(std::uint8_t channel) { send(frames::vfoToMemory(channel)); }

void Receiver::vfoOperation() { send(frames::vfoOperation); }

void Receiver::lockDial() { send(frames::dialLock); }

void Receiver::unlockDial() { send(frames::dialUnlock); }

void Receiver::setMode(std::uint8_t setCode) { send(frames::mode(setCode)); }

void Receiver::waitUntilSent() {
  if (link_.isOpen()) link_.waitForLine();
}

StatusBlock Receiver::readStatusBlock() {
  reopen();
  StatusBlock block;
  request(frames::statusUpdate, block.bytes, line::kStatusReadBoundMs);
  return block;
}

OperatingData Receiver::readOperatingData() {
  return onLink(link_, [&] {
    std::array<std::uint8_t, OperatingData::Size> answer{};
    request(frames::operatingData, answer, line::kShortReadBoundMs);
    return decodeOperatingData(answer);
  });
}

MeterReading Receiver::readMeter() {
  return onLink(link_, [&] {
    std::array<std::uint8_t, MeterReading::Size> answer{};
    request(frames::meter, answer, line::kShortReadBoundMs);
    if (const std::optional<MeterReading> reading = decodeMeter(answer)) return *reading;
    throw RunTimeError(err::DeviceIoError, "meter copies differ: " + std::to_string(answer[0]) + " " +
                                               std::to_string(answer[1]) + " " + std::to_string(answer[2]) + " " +
                                               std::to_string(answer[3]));
  });
}

void Receiver::request(const CatFrame& frame, std::span<std::uint8_t> answer, int boundMs) {
  link_.discardInput(line::kStaleQuietMs, line::kStaleLimitMs);
  sendFrame(link_, asSent(frame, lineEnds_));
  Clock& clock = link_.clock();
  const std::int64_t deadline = clock.nowMs() + boundMs;
  // No short answer can come sooner than the line carries it: sleeping
  // through most of that saves a wake-up for every byte.
  if (answer.size() <= kSleepingAnswerBytes)
    clock.sleepMs(line::lineTimeMs(kFrameBytes + static_cast<int>(answer.size())) - kSleepMarginMs);
  std::size_t got = 0;
  try {
    for (; got < answer.size(); ++got) {
      const std::int64_t left = deadline - clock.nowMs();
      if (left <= 0) throw RunTimeError(err::DeviceTimeout);
      answer[got] = link_.readByte(static_cast<int>(std::min<std::int64_t>(CatLink::ReadTimeoutMs, left)));
    }
  } catch (const RunTimeError& error) {
    if (error.number() != err::DeviceTimeout || clock.nowMs() < deadline) throw;
    throw RunTimeError(err::DeviceTimeout, std::to_string(got) + " of " + std::to_string(answer.size()) +
                                               " bytes of the answer within " + std::to_string(boundMs) + " ms");
  }
}

}  // namespace frgcat
