// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Packed BCD as the receiver reads it: two decimal digits a byte, the first
// in the high four bits.
#include <cstdint>
#include <optional>
#include <span>

namespace frgcat::sim {

// True when both four-bit groups of the byte are 0 to 9.
bool isPackedBcd(std::uint8_t byte);

// The bytes read as one decimal number, most significant byte first
// (0x01 0x42 -> 142). Nothing when a byte is not packed BCD. Raises nothing.
std::optional<std::uint32_t> decodePackedBcd(std::span<const std::uint8_t> mostSignificantFirst);

}  // namespace frgcat::sim
