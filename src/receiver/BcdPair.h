// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>

namespace frgcat {

// Exactly two ASCII digits become one packed-BCD byte (16 x first + second);
// any other text comes back unchanged.
std::string encodeBcdPair(std::string_view pair);

}  // namespace frgcat
