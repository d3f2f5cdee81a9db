#include "net/OperatingCache.h"

namespace frgcat {

OperatingCache::OperatingCache(RigBackend& backend, const Clock& clock, int maxAgeMs)
    : backend_(backend), clock_(clock), maxAgeMs_(maxAgeMs) {}

RigReading OperatingCache::reading() {
  const std::int64_t now = clock_.nowMs();
  if (reading_ && now - readAtMs_ < maxAgeMs_) {
    lastAgeMs_ = now - readAtMs_;
    return *reading_;
  }
  return refresh();
}

RigReading OperatingCache::refresh() {
  reading_.reset();
  const RigReading fresh = backend_.readOperating();
  reading_ = fresh;
  // Stamped when the answer is in: the age a client sees starts there.
  readAtMs_ = clock_.nowMs();
  lastAgeMs_ = 0;
  return fresh;
}

}  // namespace frgcat
