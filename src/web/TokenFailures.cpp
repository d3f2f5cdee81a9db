// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/TokenFailures.h"

namespace frgcat {

// Keeps one tally per address, whose window starts at its first failure and not at its latest.
// Taking the summaries erases the ended tallies, so an address then starts afresh.
void TokenFailures::failed(const std::string& address, std::int64_t nowMs) {
  Tally& tally = tallies_[address];
  if (tally.failures == 0) tally.windowStartMs = nowMs;
  ++tally.failures;
}

bool TokenFailures::mayTry(const std::string& address, std::int64_t nowMs) const {
  const auto found = tallies_.find(address);
  if (found == tallies_.end()) return true;
  const Tally& tally = found->second;
  // With a fifth failure in a window begun at 1'000, tries are refused until 61'000.
  return tally.failures < kFreeFailures || nowMs - tally.windowStartMs >= kWindowMs;
}

std::vector<std::string> TokenFailures::takeSummaries(std::int64_t nowMs) {
  std::vector<std::string> lines;
  for (auto it = tallies_.begin(); it != tallies_.end();) {
    const Tally& tally = it->second;
    if (nowMs - tally.windowStartMs < kWindowMs) {
      ++it;
      continue;
    }
    std::string line = std::to_string(tally.failures) + " request" + (tally.failures == 1 ? "" : "s") +
                       " without a valid token from " + it->first;
    if (tally.turnedAway > 0) line += ", " + std::to_string(tally.turnedAway) + " more turned away";
    lines.push_back(line);
    // erase returns the next entry; the erased iterator must not be advanced.
    it = tallies_.erase(it);
  }
  return lines;
}

}  // namespace frgcat
