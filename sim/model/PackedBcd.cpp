// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/model/PackedBcd.h"

namespace frgcat::sim {

// Checks each byte before its digits are added in, so one bad byte discards the whole number; an
// empty span gives 0.
bool isPackedBcd(std::uint8_t byte) { return (byte >> 4) <= 9 && (byte & 0x0F) <= 9; }

std::optional<std::uint32_t> decodePackedBcd(std::span<const std::uint8_t> mostSignificantFirst) {
  std::uint32_t value = 0;
  for (std::uint8_t byte : mostSignificantFirst) {
    if (!isPackedBcd(byte)) return std::nullopt;
    // For 0x01 0x42 the value is 1 after the first byte, then 1 * 100 + 4 * 10 + 2 = 142.
    value = value * 100 + (byte >> 4) * 10 + (byte & 0x0F);
  }
  return value;
}

}  // namespace frgcat::sim
