// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The latest operating data, shared by every client: a read is reused while
// it is younger than the limit, counted from its request, and so is one the
// program made for itself (following the dial), so clients polling together
// put one read on the line, not one each.
#include <cstdint>
#include <optional>

#include "core/Clock.h"
#include "rigctl/RigBackend.h"

namespace frgcat {

class OperatingCache {
 public:
  static constexpr int kDefaultMaxAgeMs = 200;

  OperatingCache(RigBackend& backend, const Clock& clock, int maxAgeMs = kDefaultMaxAgeMs);
  // The freshest reading younger than the limit, else a new read (raising
  // what the backend raises; the cache is then left empty).
  RigReading reading();
  // A new read now, whatever the age.
  RigReading refresh();
  void forget() { reading_.reset(); }

 private:
  RigBackend& backend_;
  const Clock& clock_;
  int maxAgeMs_;
  std::optional<RigReading> reading_;
  std::int64_t readAtMs_ = 0;
};

}  // namespace frgcat
