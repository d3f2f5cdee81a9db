// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/LinkRecovery.h"

#include <algorithm>

#include "core/RunTimeError.h"

namespace frgcat {

int LinkRecovery::watch(std::vector<pollfd>&, std::int64_t nowMs) {
  if (!backend_.lost()) {
    dueMs_.reset();
    delayMs_ = kFirstDelayMs;
    return -1;
  }
  // Set only once per attempt, so wakes caused by other sources cannot keep pushing the due time
  // back.
  if (!dueMs_) dueMs_ = nowMs + delayMs_;
  return static_cast<int>(std::clamp<std::int64_t>(*dueMs_ - nowMs, 0, kMaxDelayMs));
}

void LinkRecovery::serve(std::span<const pollfd>, std::int64_t nowMs) {
  // A wake may come from any source, so the due time is checked again here before the port is
  // tried.
  if (!backend_.lost() || !dueMs_ || nowMs < *dueMs_) return;
  try {
    backend_.tryAgain();
  } catch (const RunTimeError&) {
    delayMs_ = std::min(kMaxDelayMs, delayMs_ * 2);
  }
  dueMs_.reset();  // the next watch counts the delay from now
}

}  // namespace frgcat
