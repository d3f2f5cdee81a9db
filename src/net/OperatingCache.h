#pragma once
// The latest operating data, shared by every client: a read is reused while
// it is younger than the limit, so clients polling together put one read on
// the line, not one each.
#include <cstdint>
#include <optional>

#include "core/Clock.h"
#include "net/RigBackend.h"

namespace frgcat {

class OperatingCache {
 public:
  static constexpr int DefaultMaxAgeMs = 200;

  OperatingCache(RigBackend& backend, const Clock& clock, int maxAgeMs = DefaultMaxAgeMs);
  // The cached reading when fresh enough, else a new read (raising what the
  // backend raises; the cache is then left empty).
  RigReading reading();
  // A new read now, whatever the age.
  RigReading refresh();
  void forget() { reading_.reset(); }
  // Age of the reading reading() last gave, in ms.
  std::int64_t lastAgeMs() const { return lastAgeMs_; }

 private:
  RigBackend& backend_;
  const Clock& clock_;
  int maxAgeMs_;
  std::optional<RigReading> reading_;
  std::int64_t readAtMs_ = 0;
  std::int64_t lastAgeMs_ = 0;
};

}  // namespace frgcat
