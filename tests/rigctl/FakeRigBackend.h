// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A receiver for the network front's tests: it keeps what a set made of it,
// ignores what a locked dial or an empty channel would make it ignore, logs
// every call and fails on demand. Like the program's live state, it serves
// its last read while young enough, and none after a failure.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/RunTimeError.h"
#include "station/RigBackend.h"

namespace frgcat::testing {

class FakeRigBackend final : public RigBackend {
 public:
  explicit FakeRigBackend(const Clock& clock) : clock_(&clock) {}

  RigReading readOperating() override {
    const std::int64_t askedAtMs = clock_->nowMs();
    call("readOperating");
    lastRead_ = Read{state, askedAtMs};
    return state;
  }
  std::optional<RigReading> recentOperating(int maxAgeMs) override {
    if (recent) return recent;
    if (lastRead_ && clock_->nowMs() - lastRead_->atMs <= maxAgeMs) return lastRead_->reading;
    return std::nullopt;
  }
  std::uint8_t readMeter() override {
    const std::int64_t askedAtMs = clock_->nowMs();
    call("readMeter");
    lastMeter_ = MeterRead{meter, askedAtMs};
    return meter;
  }
  std::optional<std::uint8_t> recentMeter(int maxAgeMs) override {
    if (lastMeter_ && clock_->nowMs() - lastMeter_->atMs <= maxAgeMs) return lastMeter_->value;
    return std::nullopt;
  }
  RigStatus readStatus() override {
    call("readStatus");
    knownLock = locked;
    return {locked, channel};
  }
  std::optional<bool> knownDialLock(int maxAgeMs) override {
    askedLockAgeMs = maxAgeMs;
    return knownLock;
  }
  void setFrequency(std::uint32_t frequency) override {
    call("setFrequency " + std::to_string(frequency));
    if (!locked) state.frequency = frequency;
  }
  void setMode(ModeSetting setting) override {
    call("setMode " + std::to_string(static_cast<int>(setting.mode)) +
         (setting.filter == Filter::Narrow ? " narrow" : " wide"));
    state.setting = setting;
  }
  void vfoOperation() override {
    call("vfoOperation");
    state.memoryOperation = false;
  }
  void recallChannel(int number) override {
    call("recallChannel " + std::to_string(number));
    if (locked || number == emptyChannel) return;
    state.memoryOperation = true;
    channel = number;
  }
  void storeVfoToChannel(int number) override { call("storeVfoToChannel " + std::to_string(number)); }
  void setDialLock(bool lock) override {
    call(lock ? "lock" : "unlock");
    locked = lock;
    knownLock = lock;
  }

  RigReading state{1'420'000, ModeSetting{Mode::Usb, Filter::Wide}, false};
  std::uint8_t meter = 0x78;
  bool locked = false;
  int channel = 7;
  int emptyChannel = 9;
  std::optional<RigReading> recent;  // what the program read for itself lately
  std::optional<bool> knownLock;     // the dial lock as the program last sent or read it
  int askedLockAgeMs = 0;
  std::optional<int> failWith;  // every call raises this error number
  std::vector<std::string> calls;

 private:
  struct Read {
    RigReading reading;
    std::int64_t atMs;
  };
  struct MeterRead {
    std::uint8_t value;
    std::int64_t atMs;
  };
  void call(std::string what) {
    calls.push_back(std::move(what));
    if (!failWith) return;
    knownLock.reset();
    lastRead_.reset();
    lastMeter_.reset();
    throw RunTimeError(*failWith, "fake receiver");
  }

  const Clock* clock_;
  std::optional<Read> lastRead_;
  std::optional<MeterRead> lastMeter_;
};

}  // namespace frgcat::testing
