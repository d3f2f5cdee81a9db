// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/WallClock.h"

#include <time.h>

namespace frgcat {

// Reads the system's real-time clock and cuts its nanoseconds down to whole milliseconds.
std::int64_t SystemWallClock::utcMs() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace frgcat
