// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A clock that moves only when something sleeps on it or a test advances it.
#include <cstdint>

#include "core/Clock.h"

namespace frgcat::testing {

class FakeClock final : public Clock {
 public:
  std::int64_t nowMs() const override { return now_; }
  void sleepMs(int ms) override {
    if (ms > 0) now_ += ms;
    ++sleeps_;
  }
  void advance(std::int64_t ms) { now_ += ms; }
  int sleeps() const { return sleeps_; }

 private:
  std::int64_t now_ = 1000;
  int sleeps_ = 0;
};

}  // namespace frgcat::testing
