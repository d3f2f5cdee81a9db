// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Requests without a valid token, by the address they came from: past a few
// in a window, that address's next connections are turned away unanswered
// until the window ends, so a token cannot be guessed at the line's speed;
// and the log gets one line a window for each address that failed, with the
// sum, never one line a request. Pure: addresses and times handed in.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace frgcat {

class TokenFailures {
 public:
  static constexpr int kFreeFailures = 5;
  static constexpr std::int64_t kWindowMs = 60'000;

  void failed(const std::string& address, std::int64_t nowMs);
  // False while address has used up its failures in the current window.
  bool mayTry(const std::string& address, std::int64_t nowMs) const;
  void turnedAway(const std::string& address) { ++tallies_[address].turnedAway; }
  // The lines to log for every window that has ended, each said once.
  std::vector<std::string> takeSummaries(std::int64_t nowMs);

 private:
  struct Tally {
    std::int64_t windowStartMs = 0;
    int failures = 0;
    int turnedAway = 0;
  };
  std::map<std::string, Tally> tallies_;
};

}  // namespace frgcat
