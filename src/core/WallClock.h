// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The time of day in UTC, a seam beside the monotonic Clock: what keeps a
// watch's rounds on the wall clock and stamps its rows.
#include <cstdint>

namespace frgcat {

class WallClock {
 public:
  virtual ~WallClock() = default;
  // Milliseconds since 1970-01-01 00:00 UTC.
  virtual std::int64_t utcMs() const = 0;
};

class SystemWallClock final : public WallClock {
 public:
  std::int64_t utcMs() const override;
};

}  // namespace frgcat
