// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A serial port in memory that lives on a FakeClock, for tests of the link and
// of everything above it. All times are the fake clock's milliseconds.
//
//   FakeClock clock;
//   FakeSerialDevice device(clock);           // CTS, DSR and DCD up: a receiver that is on
//   CatLink link(device, clock, trace);
//   device.setLinesAt(clock.nowMs() + 500, /*cts=*/true, /*dsr=*/true);
//   device.arrive({0x01, 0x02}, clock.nowMs() + 20);   // the receiver answers 20 ms later
//   device.answer({0x00, 0x00, 0x00, 0x00, 0x10, 0x0D}, block);  // every status request
//   ... device.written() holds every byte the port took since construction.
//
// Waiting never sleeps: waitReadable jumps the clock to the next arrival (or
// by the whole time-out), waitWritable to the next scripted change.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/RunTimeError.h"
#include "link/SerialDevice.h"
#include "support/FakeClock.h"

namespace frgcat::testing {

class FakeSerialDevice final : public SerialDevice {
 public:
  explicit FakeSerialDevice(FakeClock& clock) : clock_(clock) {}

  // ---- scripting ----

  // The input lines from now on (forgets changes scripted for later).
  void setLines(bool cts, bool dsr, bool dcd = true) {
    lineChanges_.clear();
    lines_ = {cts, dsr, dcd};
  }
  // The input lines from atMs on; changes may be scripted in any order.
  void setLinesAt(std::int64_t atMs, bool cts, bool dsr, bool dcd = true) {
    lineChanges_.push_back({atMs, {cts, dsr, dcd}});
    std::stable_sort(lineChanges_.begin(), lineChanges_.end(),
                     [](const LineChange& a, const LineChange& b) { return a.atMs < b.atMs; });
  }
  // Bytes the receiver sends, arriving at atMs (at once when atMs is now or past).
  void arrive(const std::vector<std::uint8_t>& bytes, std::int64_t atMs) {
    for (const std::uint8_t byte : bytes) schedule({atMs, {byte, false}});
  }
  void arrive(const std::vector<std::uint8_t>& bytes) { arrive(bytes, clock_.nowMs()); }
  // A byte with a framing error or a break: delivered as value | 0x80, marked.
  void arriveWithLineError(std::uint8_t value, std::int64_t atMs) {
    schedule({atMs, {static_cast<std::uint8_t>(value | 0x80), true}});
  }
  // Each time the bytes taken by write() end with request, reply arrives 1 ms
  // later: a receiver that answers the status-update frame with its block.
  // With afterMs, the reply arrives that long after the request instead.
  void answer(const std::vector<std::uint8_t>& request, const std::vector<std::uint8_t>& reply, int afterMs = 1) {
    answers_.push_back({request, reply, afterMs});
  }
  // The next receive() reports an overrun.
  void overrun() { overrun_ = true; }
  // The port has gone (unplugged): receive, write and outputPending raise 57.
  void setGone(bool gone = true) { gone_ = gone; }
  // Every open raises 68 with this errno's text until failOpen(0).
  void failOpen(int errnoLike) { openErrno_ = errnoLike; }
  // write() takes nothing before atMs, as a full driver buffer would.
  void refuseWritesUntil(std::int64_t atMs) { refuseUntil_ = atMs; }
  // outputPending() reports count until atMs, then 0.
  void setOutputPendingUntil(std::int64_t atMs, std::size_t count) {
    pendingUntil_ = atMs;
    pendingCount_ = count;
  }

  // ---- observing ----

  // Every byte the port took, since construction.
  const std::vector<std::uint8_t>& written() const { return written_; }
  void clearWritten() { written_.clear(); }
  int opens() const { return opens_; }
  int closes() const { return closes_; }
  // DTR (and with it RTS): raised while open.
  bool dtrRaised() const { return open_; }
  // Calls of waitReadable and waitWritable: a loop that spins shows up here.
  int waits() const { return waits_; }

  // ---- SerialDevice ----

  void open() override {
    if (openErrno_ != 0) throw RunTimeError(err::kDeviceUnavailable, "fake: " + std::string(std::strerror(openErrno_)));
    if (open_) return;
    ++opens_;
    open_ = true;
    // The port is flushed at open: whatever arrived before is gone.
    const std::int64_t now = clock_.nowMs();
    std::erase_if(arrivals_, [now](const Arrival& a) { return a.atMs <= now; });
    overrun_ = false;
  }
  void close() override {
    if (!open_) return;
    ++closes_;
    open_ = false;
  }
  bool isOpen() const override { return open_; }

  ModemLines modemLines() override {
    const std::int64_t now = clock_.nowMs();
    while (!lineChanges_.empty() && lineChanges_.front().atMs <= now) {
      lines_ = lineChanges_.front().lines;
      lineChanges_.erase(lineChanges_.begin());
    }
    return lines_;
  }

  std::size_t write(const std::uint8_t* data, std::size_t size) override {
    if (gone_) throw RunTimeError(err::kDeviceIoError, "fake: gone");
    if (!open_ || clock_.nowMs() < refuseUntil_) return 0;
    written_.insert(written_.end(), data, data + size);
    for (const Answer& a : answers_)
      if (written_.size() >= a.request.size() && std::equal(a.request.rbegin(), a.request.rend(), written_.rbegin()))
        arrive(a.reply, clock_.nowMs() + a.afterMs);
    return size;
  }

  std::size_t outputPending() override {
    if (gone_) throw RunTimeError(err::kDeviceIoError, "fake: gone");
    return clock_.nowMs() < pendingUntil_ ? pendingCount_ : 0;
  }

  bool receive(std::vector<ReceivedByte>& out) override {
    if (gone_) throw RunTimeError(err::kDeviceIoError, "fake: gone");
    if (!open_) return false;
    const std::int64_t now = clock_.nowMs();
    while (!arrivals_.empty() && arrivals_.front().atMs <= now) {
      out.push_back(arrivals_.front().byte);
      arrivals_.pop_front();
    }
    const bool overran = overrun_;
    overrun_ = false;
    return overran;
  }

  bool waitReadable(int timeoutMs) override {
    ++waits_;
    const std::int64_t now = clock_.nowMs();
    if (gone_ || overrun_ || (!arrivals_.empty() && arrivals_.front().atMs <= now)) return true;
    if (!arrivals_.empty() && arrivals_.front().atMs <= now + timeoutMs) {
      clock_.advance(arrivals_.front().atMs - now);
      return true;
    }
    clock_.advance(std::max(timeoutMs, 0));
    return false;
  }

  void waitWritable(int timeoutMs) override {
    ++waits_;
    const std::int64_t now = clock_.nowMs();
    std::int64_t until = now + std::max(timeoutMs, 0);
    if (refuseUntil_ > now) until = std::min(until, refuseUntil_);
    if (pendingUntil_ > now) until = std::min(until, pendingUntil_);
    clock_.advance(until - now);
  }

 private:
  struct Arrival {
    std::int64_t atMs;
    ReceivedByte byte;
  };
  struct Answer {
    std::vector<std::uint8_t> request;
    std::vector<std::uint8_t> reply;
    int afterMs;
  };
  struct LineChange {
    std::int64_t atMs;
    ModemLines lines;
  };

  void schedule(const Arrival& arrival) {
    // Kept in time order; bytes of the same moment keep the order they were given.
    auto place = std::upper_bound(arrivals_.begin(), arrivals_.end(), arrival.atMs,
                                  [](std::int64_t at, const Arrival& a) { return at < a.atMs; });
    arrivals_.insert(place, arrival);
  }

  FakeClock& clock_;
  ModemLines lines_{true, true, true};
  std::vector<LineChange> lineChanges_;
  std::deque<Arrival> arrivals_;
  std::vector<std::uint8_t> written_;
  std::vector<Answer> answers_;
  bool open_ = false;
  bool overrun_ = false;
  bool gone_ = false;
  int openErrno_ = 0;
  std::int64_t refuseUntil_ = 0;
  std::int64_t pendingUntil_ = 0;
  std::size_t pendingCount_ = 0;
  int opens_ = 0;
  int closes_ = 0;
  int waits_ = 0;
};

}  // namespace frgcat::testing
