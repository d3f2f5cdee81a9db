// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FRGCAT_FOLLOW: the period of following the dial, in milliseconds.
#include <optional>
#include <string_view>

namespace frgcat {

inline constexpr int kLongestFollowPeriodMs = 3'600'000;

// Empty (or unset) is off: 0. Otherwise whole milliseconds in decimal
// digits, 100 to kLongestFollowPeriodMs; nothing for any other text.
std::optional<int> followPeriodMs(std::string_view text);

}  // namespace frgcat
