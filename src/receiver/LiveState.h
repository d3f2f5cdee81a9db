// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiver's state as last read, the program's one copy of it: the
// operating data, the meter and the dial lock, each with the time it was read
// (or, for the lock, sent), whether the last exchange was answered at all,
// and a flag raised by every change for the one who shows it (the main menu
// takes it and redraws the band). Whoever reads the receiver updates it (the
// dial follower, the network front after its commands, the receiver itself
// for the lock); a reader that must not serve stale data asks with a maximum
// age. A failed exchange takes every reading out of service: the next one
// asked for goes to the line. The screen still shows the latest values,
// marked. Single-threaded, like the program.
#include <cstdint>
#include <optional>

#include "receiver/ReceiverData.h"

namespace frgcat {

class LiveState {
 public:
  void setOperating(const OperatingData& data, std::int64_t atMs) {
    note(!operating_ || !(operating_->value == data) || !answering_);
    operating_ = Stamped<OperatingData>{data, atMs};
    answering_ = true;
  }
  void setMeter(MeterReading reading, std::int64_t atMs) {
    note(!meter_ || !(meter_->value == reading) || !answering_);
    meter_ = Stamped<MeterReading>{reading, atMs};
    answering_ = true;
  }
  // The dial lock as sent (frame 04) or read (the status block).
  void setDialLock(bool locked, std::int64_t atMs) { dialLock_ = Stamped<bool>{locked, atMs}; }
  // Not known: a lock frame is on its way, or did not get out.
  void forgetDialLock() { dialLock_.reset(); }
  // A failed exchange: kept data stays for the screen, marked as not
  // answered, and no reading is served until the receiver answers again.
  void setUnanswered() {
    note(answering_);
    answering_ = false;
    if (operating_) operating_->served = false;
    if (meter_) meter_->served = false;
    dialLock_.reset();  // the receiver may have been switched off and on
  }

  // The latest values whatever their age, or nothing before the first read:
  // what the screen shows.
  std::optional<OperatingData> latestOperating() const {
    return operating_ ? std::optional<OperatingData>(operating_->value) : std::nullopt;
  }
  std::optional<MeterReading> latestMeter() const {
    return meter_ ? std::optional<MeterReading>(meter_->value) : std::nullopt;
  }
  // Only values read at most maxAgeMs before nowMs, and none since a failed
  // exchange: what may be served in place of a read.
  std::optional<OperatingData> operating(std::int64_t nowMs, int maxAgeMs) const {
    return fresh(operating_, nowMs, maxAgeMs);
  }
  std::optional<MeterReading> meter(std::int64_t nowMs, int maxAgeMs) const { return fresh(meter_, nowMs, maxAgeMs); }
  std::optional<bool> dialLock(std::int64_t nowMs, int maxAgeMs) const { return fresh(dialLock_, nowMs, maxAgeMs); }
  // False after a failed read, until the next answer.
  bool answering() const { return answering_; }

  // True once after each change.
  bool takeChanged() {
    const bool was = changed_;
    changed_ = false;
    return was;
  }
  // Raises the flag without a change: what shows the state must draw it anew.
  void touch() { changed_ = true; }

 private:
  template <typename T>
  struct Stamped {
    // A constructor, not an aggregate: clang 14 cannot build the aggregate
    // with a default member initializer inside an optional's assignment.
    Stamped(T stampedValue, std::int64_t stampedAtMs) : value(stampedValue), atMs(stampedAtMs) {}
    T value;
    std::int64_t atMs;
    bool served = true;
  };
  template <typename T>
  static std::optional<T> fresh(const std::optional<Stamped<T>>& stamped, std::int64_t nowMs, int maxAgeMs) {
    if (!stamped || !stamped->served || nowMs - stamped->atMs > maxAgeMs) return std::nullopt;
    return stamped->value;
  }
  void note(bool change) { changed_ = changed_ || change; }

  std::optional<Stamped<OperatingData>> operating_;
  std::optional<Stamped<MeterReading>> meter_;
  std::optional<Stamped<bool>> dialLock_;
  bool answering_ = true;
  bool changed_ = false;
};

}  // namespace frgcat
