// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Monotonic time in milliseconds, a seam so that every wait can be tested
// without waiting.
#include <cstdint>

namespace frgcat {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t nowMs() const = 0;
  // Sleeps about ms milliseconds; returns early when a signal arrives.
  virtual void sleepMs(int ms) = 0;
};

class SteadyClock final : public Clock {
 public:
  std::int64_t nowMs() const override;
  void sleepMs(int ms) override;
};

}  // namespace frgcat
