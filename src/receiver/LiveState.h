// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiver's state as last read: the operating data and the meter, each
// with the time it was read, whether the last read was answered at all, and a
// flag raised by every change for the one who shows it (the main menu takes
// it and redraws the band). Whoever reads the receiver updates it (the dial
// follower, the network front after its commands); a reader that must not
// show stale data asks with a maximum age. Single-threaded, like the program.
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
  // A read that failed: kept data stays, marked as not answered.
  void setUnanswered() {
    note(answering_);
    answering_ = false;
  }

  // The latest values whatever their age, or nothing before the first read.
  std::optional<OperatingData> latestOperating() const {
    return operating_ ? std::optional<OperatingData>(operating_->value) : std::nullopt;
  }
  std::optional<MeterReading> latestMeter() const {
    return meter_ ? std::optional<MeterReading>(meter_->value) : std::nullopt;
  }
  // Only values read at most maxAgeMs before nowMs.
  std::optional<OperatingData> operating(std::int64_t nowMs, int maxAgeMs) const {
    return fresh(operating_, nowMs, maxAgeMs);
  }
  std::optional<MeterReading> meter(std::int64_t nowMs, int maxAgeMs) const { return fresh(meter_, nowMs, maxAgeMs); }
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
    T value;
    std::int64_t atMs;
  };
  template <typename T>
  static std::optional<T> fresh(const std::optional<Stamped<T>>& stamped, std::int64_t nowMs, int maxAgeMs) {
    if (!stamped || nowMs - stamped->atMs > maxAgeMs) return std::nullopt;
    return stamped->value;
  }
  void note(bool change) { changed_ = changed_ || change; }

  std::optional<Stamped<OperatingData>> operating_;
  std::optional<Stamped<MeterReading>> meter_;
  bool answering_ = true;
  bool changed_ = false;
};

}  // namespace frgcat
