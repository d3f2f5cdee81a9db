// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/FollowSetting.h"

#include <charconv>

#include "receiver/DialFollower.h"

namespace frgcat {

std::optional<int> followPeriodMs(std::string_view text) {
  if (text.empty()) return 0;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes a leading minus: digits only, so "-100" is refused too.
  if (error != std::errc{} || end != text.data() + text.size() || text.front() < '0' || text.front() > '9')
    return std::nullopt;
  if (value < DialFollower::kMinPeriodMs || value > kLongestFollowPeriodMs) return std::nullopt;
  return value;
}

}  // namespace frgcat
