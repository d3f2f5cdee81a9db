// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dial lock as frgcat last learned it: from every lock or unlock it sent
// and every status block it read. Only the 292-byte block holds the lock, so
// a client polling it must not cost a block read a poll; a lock set on the
// receiver's own panel shows within MaxAgeMs.
#include <cstdint>
#include <optional>

#include "core/Clock.h"

namespace frgcat {

class DialLockCache {
 public:
  static constexpr int MaxAgeMs = 10'000;

  explicit DialLockCache(const Clock& clock) : clock_(clock) {}

  std::optional<bool> locked() const {
    if (!locked_ || clock_.nowMs() - learnedAtMs_ >= MaxAgeMs) return std::nullopt;
    return locked_;
  }
  void learn(bool locked) {
    locked_ = locked;
    learnedAtMs_ = clock_.nowMs();
  }
  void forget() { locked_.reset(); }

 private:
  const Clock& clock_;
  std::optional<bool> locked_;
  std::int64_t learnedAtMs_ = 0;
};

}  // namespace frgcat
