// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/OperatingCache.h"

namespace frgcat {

OperatingCache::OperatingCache(RigBackend& backend, const Clock& clock, int maxAgeMs)
    : backend_(backend), clock_(clock), maxAgeMs_(maxAgeMs) {}

RigReading OperatingCache::reading() {
  if (reading_ && clock_.nowMs() - readAtMs_ < maxAgeMs_) return *reading_;
  if (const std::optional<RigReading> recent = backend_.recentOperating(maxAgeMs_)) return *recent;
  return refresh();
}

RigReading OperatingCache::refresh() {
  reading_.reset();
  const RigReading fresh = backend_.readOperating();
  reading_ = fresh;
  // Stamped when the answer is in: the age a client sees starts there.
  readAtMs_ = clock_.nowMs();
  return fresh;
}

}  // namespace frgcat
