// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When each byte of an answer leaves the receiver. At 4800 bit/s with 11 bit
// times a byte, byte k of a run is due at the run's start + k * 11/4800 s
// (plus k times the pacing delay); a run that is queued while another is
// still going starts when the last one's final byte is done. Fast mode makes
// every byte due at once. Pure: time stamps in, due bytes out.
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace frgcat::sim {

class SendSchedule {
 public:
  static constexpr std::int64_t kBitsPerByte = 11;
  static constexpr std::int64_t kBitsPerSecond = 4800;

  explicit SendSchedule(bool fast) : fast_(fast) {}

  // Queues the bytes after those already waiting, paceMs apart on top of the
  // line's own byte time. Raises nothing.
  void enqueue(std::span<const std::uint8_t> bytes, std::int64_t nowNs, int paceMs = 0);
  // The waiting bytes that are due at nowNs, oldest first; they stay queued
  // until taken.
  std::vector<std::uint8_t> due(std::int64_t nowNs) const;
  // Removes the oldest count bytes (no more than are waiting).
  void take(std::size_t count);
  // When the oldest waiting byte is due; nothing when none waits.
  std::optional<std::int64_t> nextDueNs() const;
  bool empty() const { return queue_.empty(); }

 private:
  struct Timed {
    std::uint8_t byte;
    std::int64_t dueNs;
  };
  bool fast_;
  std::deque<Timed> queue_;
  std::optional<std::int64_t> lineFreeNs_;  // when the last queued byte is done
};

}  // namespace frgcat::sim
