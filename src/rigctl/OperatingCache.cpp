// SPDX-License-Identifier: GPL-3.0-or-later
#include "rigctl/OperatingCache.h"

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
  // Stamped when the request goes out: no answer served from the cache is
  // older than the limit, counted from when the receiver was asked.
  const std::int64_t askedAtMs = clock_.nowMs();
  const RigReading fresh = backend_.readOperating();
  reading_ = fresh;
  readAtMs_ = askedAtMs;
  return fresh;
}

}  // namespace frgcat
