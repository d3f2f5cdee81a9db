// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/Receiver.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "receiver/CatFrame.h"
#include "receiver/LinkGuard.h"
#include "receiver/ReceiverLine.h"

namespace frgcat {

namespace {

// Turns receiver operations into command frames on the link and reads back the answers. Plain
// commands go through send, which opens the link only if it is closed and then closes it again.
// Reads go through request, which clears old input, sends the frame and collects the answer
// against one deadline. A timeout is remembered in lateBytesMayCome_ and changes how the next
// request clears the line. The dial lock is kept in the live state, updated by the lock commands
// and by each status block read.
constexpr int kFrameBytes = 5;
constexpr std::size_t kSleepingAnswerBytes = 19;  // the short reads; the status block's read watches for Ctrl+C
// For the 19-byte operating data the sleep lasts the line time of 5 + 19 = 24 bytes less this
// margin, so reading starts before the last byte is due.
constexpr int kSleepMarginMs = 5;

}  // namespace

Receiver::Receiver(CatLink& link, LineEnds lineEnds) : link_(link), lineEnds_(lineEnds) {}

void Receiver::reopen() {
  link_.closeLink();
  link_.openLink();
}

void Receiver::close() { link_.closeLink(); }

bool Receiver::isOpen() const { return link_.isOpen(); }

void Receiver::send(const CatFrame& frame) {
  const LinkGuard held(*this, LinkHold::WhileNeeded);
  sendFrame(link_, asSent(frame, lineEnds_));
}

// The frame is built before send touches the link, so a frequency too large for eight digits
// raises with nothing opened or sent.
void Receiver::setFrequency(std::uint32_t frequency) { send(frames::setFrequency(frequency)); }

void Receiver::stepMegahertz(Direction direction) {
  send(direction == Direction::Up ? frames::kUp1MHz : frames::kDown1MHz);
}

void Receiver::fineStep(Direction direction) {
  send(direction == Direction::Up ? frames::kFineTuningUp : frames::kFineTuningDown);
}

void Receiver::recallChannel(std::uint8_t channel) { send(frames::recallMemoryChannel(channel)); }

void Receiver::storeVfoToChannel(std::uint8_t channel) { send(frames::vfoToMemory(channel)); }

void Receiver::vfoOperation() { send(frames::kVfoOperation); }

// If send raises, the last step is not reached and the lock stays unknown, since the frame may or
// may not have got out.
void Receiver::lockDial() {
  live_.forgetDialLock();  // unknown until the frame is out
  send(frames::kDialLock);
  learnDialLock(true);
}

void Receiver::unlockDial() {
  live_.forgetDialLock();
  send(frames::kDialUnlock);
  learnDialLock(false);
}

void Receiver::learnDialLock(bool locked) { live_.setDialLock(locked, link_.clock().nowMs()); }

std::optional<bool> Receiver::knownDialLock(int maxAgeMs) const {
  return live_.dialLock(link_.clock().nowMs(), maxAgeMs);
}

void Receiver::setMode(std::uint8_t setCode) { send(frames::mode(setCode)); }

void Receiver::waitUntilSent() {
  if (link_.isOpen()) link_.waitForLine();
}

// Unlike the short reads, this one starts on a freshly opened link and leaves it open on return,
// so the caller or a LinkGuard has to close it.
StatusBlock Receiver::readStatusBlock() {
  reopen();
  StatusBlock block;
  request(frames::kStatusUpdate, block.bytes, line::kStatusReadBoundMs);
  learnDialLock(block.dialLocked());
  return block;
}

OperatingData Receiver::readOperatingData() {
  const LinkGuard held(*this, LinkHold::WhileNeeded);
  std::array<std::uint8_t, OperatingData::kSize> answer{};
  request(frames::kOperatingData, answer, line::kShortReadBoundMs);
  return decodeOperatingData(answer);
}

MeterReading Receiver::readMeter() {
  const LinkGuard held(*this, LinkHold::WhileNeeded);
  std::array<std::uint8_t, MeterReading::kSize> answer{};
  request(frames::kMeter, answer, line::kShortReadBoundMs);
  // The answer carries the meter value several times over; copies that disagree mean a damaged
  // answer, which is raised as an I/O error and not averaged or guessed.
  if (const std::optional<MeterReading> reading = decodeMeter(answer)) return *reading;
  throw RunTimeError(err::kDeviceIoError, "meter copies differ: " + std::to_string(answer[0]) + " " +
                                              std::to_string(answer[1]) + " " + std::to_string(answer[2]) + " " +
                                              std::to_string(answer[3]));
}

void Receiver::request(const CatFrame& frame, std::span<std::uint8_t> answer, int boundMs) {
  // The flag is read and cleared in one step, so the longer clearing happens once after a timeout
  // and later requests go back to the short one.
  if (std::exchange(lateBytesMayCome_, false))
    // What an answer sends after its bound must not be read as the next one's.
    link_.discardInput(line::lineTimeMs(kFrameBytes), line::kStaleLimitMs, CatLink::Quiet::Always);
  else link_.discardInput(line::kStaleQuietMs, line::kStaleLimitMs);
  sendFrame(link_, asSent(frame, lineEnds_));
  Clock& clock = link_.clock();
  // One bound for the whole answer, counted from the end of sending; bytes that trickle in do not
  // extend it.
  const std::int64_t deadline = clock.nowMs() + boundMs;
  // No short answer can come sooner than the line carries it: sleeping
  // through most of that saves a wake-up for every byte.
  if (answer.size() <= kSleepingAnswerBytes)
    clock.sleepMs(line::lineTimeMs(kFrameBytes + static_cast<int>(answer.size())) - kSleepMarginMs);
  // Declared outside the try so that the handler can report how many bytes arrived.
  std::size_t got = 0;
  try {
    for (; got < answer.size(); ++got) {
      const std::int64_t left = deadline - clock.nowMs();
      if (left <= 0) throw RunTimeError(err::kDeviceTimeout);
      // Each byte waits for the read timeout or the time left, whichever is shorter, so the last
      // wait cannot run past the deadline.
      answer[got] = link_.readByte(static_cast<int>(std::min<std::int64_t>(line::kReadTimeoutMs, left)));
    }
  } catch (const RunTimeError& error) {
    // Set for a silent byte as well as for the overall bound, because in both cases the rest of
    // the answer may still arrive.
    if (error.number() == err::kDeviceTimeout) lateBytesMayCome_ = true;
    // Other errors, and a timeout before the deadline, go on unchanged. Only a timeout at the
    // deadline is reworded with the count, such as 7 of 19 bytes.
    if (error.number() != err::kDeviceTimeout || clock.nowMs() < deadline) throw;
    throw RunTimeError(err::kDeviceTimeout, std::to_string(got) + " of " + std::to_string(answer.size()) +
                                                " bytes of the answer within " + std::to_string(boundMs) + " ms");
  }
}

}  // namespace frgcat
