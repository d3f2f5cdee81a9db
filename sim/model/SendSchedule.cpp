// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/model/SendSchedule.h"

#include <algorithm>

namespace frgcat::sim {

namespace {
// Turns answers into a queue of bytes with due times. enqueue() stamps the bytes, due() copies
// those whose time has come, and take() then removes as many as the caller has dealt with. Due
// times must not fall along the queue, because due() stops at the first later byte.
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::int64_t kNsPerMs = 1'000'000;

// Whole nanoseconds from the start of a run, computed afresh for every byte
// so that rounding never accumulates.
std::int64_t offsetNs(std::int64_t index, int paceMs) {
  // Multiplying before dividing keeps the fraction: byte 1 is due after 2,291,666 ns and byte 3
  // after 6,875,000 ns, where three rounded steps would give 6,874,998.
  return index * SendSchedule::kBitsPerByte * kNsPerSecond / SendSchedule::kBitsPerSecond + index * paceMs * kNsPerMs;
}
}  // namespace

void SendSchedule::enqueue(std::span<const std::uint8_t> bytes, std::int64_t nowNs, int paceMs) {
  if (bytes.empty()) return;
  if (fast_) {
    for (std::uint8_t b : bytes) queue_.push_back({b, nowNs});
    return;
  }
  const std::int64_t start = lineFreeNs_ ? std::max(nowNs, *lineFreeNs_) : nowNs;
  std::int64_t index = 0;
  for (std::uint8_t b : bytes) queue_.push_back({b, start + offsetNs(index++, paceMs)});
  // index now equals the byte count, so this is the end of the last byte and its pacing delay. It
  // outlives the queue: an answer queued just after take() still waits for the line.
  lineFreeNs_ = start + offsetNs(index, paceMs);
}

std::vector<std::uint8_t> SendSchedule::due(std::int64_t nowNs) const {
  std::vector<std::uint8_t> out;
  for (const Timed& t : queue_) {
    if (t.dueNs > nowNs) break;
    out.push_back(t.byte);
  }
  return out;
}

void SendSchedule::take(std::size_t count) {
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(std::min(count, queue_.size())));
}

std::optional<std::int64_t> SendSchedule::nextDueNs() const {
  if (queue_.empty()) return std::nullopt;
  return queue_.front().dueNs;
}

}  // namespace frgcat::sim
