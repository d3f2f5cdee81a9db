// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

namespace frgcat {

// Two decimal digits, 0 to 99, as one packed-BCD byte: the tens in the high
// nibble, the units in the low one.
constexpr std::uint8_t bcdPair(std::uint32_t twoDigits) {
  return static_cast<std::uint8_t>((twoDigits / 10) << 4 | twoDigits % 10);
}

}  // namespace frgcat
