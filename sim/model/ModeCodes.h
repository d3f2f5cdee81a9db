// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiver's two sets of mode codes. The mode frame sets one of seven
// codes (0 LSB, 1 USB, 2 CW wide, 3 CW narrow, 4 AM wide, 5 AM narrow, 6 FM);
// the records it sends back carry a mode code (0 LSB, 1 USB, 2 CW, 3 AM,
// 4 FM) and the filter in the flags byte. The state keeps the set code.
#include <cstdint>
#include <optional>
#include <string_view>

namespace frgcat::sim {

inline constexpr std::uint8_t kAmNarrowFlag = 0x40;  // bit 6 of a record's flags
inline constexpr std::uint8_t kCwNarrowFlag = 0x80;  // bit 7

struct ReadBackMode {
  std::uint8_t mode;   // 0 LSB, 1 USB, 2 CW, 3 AM, 4 FM
  std::uint8_t flags;  // the filter bits
  bool operator==(const ReadBackMode&) const = default;
};

// The bytes a record carries for a set code; LSB for a code above 6, which
// the state never holds. Raises nothing.
ReadBackMode readBackMode(std::uint8_t setCode);

// The set code for a mode word ("LSB", "USB", "CW", "AM", "FM") and a filter
// word ("wide", "narrow"); nothing for an unknown word or a narrow filter on
// LSB, USB or FM, which have none. Raises nothing.
std::optional<std::uint8_t> setCodeFor(std::string_view mode, std::string_view filter);

}  // namespace frgcat::sim
