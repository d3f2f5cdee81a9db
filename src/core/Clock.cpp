// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Clock.h"

#include <time.h>

namespace frgcat {

std::int64_t SteadyClock::nowMs() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SteadyClock::sleepMs(int ms) {
  if (ms <= 0) return;
  timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);  // EINTR is fine: callers look at the clock and the stop flag
}

}  // namespace frgcat
