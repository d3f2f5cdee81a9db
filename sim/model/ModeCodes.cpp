// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/model/ModeCodes.h"

#include <algorithm>
#include <array>

namespace frgcat::sim {

namespace {
// One table serves both directions: readBackMode() indexes it by set code, and setCodeFor()
// searches it by the two words.
struct ModeCode {
  std::uint8_t setCode;
  ReadBackMode readBack;
  std::string_view mode;
  std::string_view filter;
};

// Each row must stand at the index equal to its setCode, because readBackMode() indexes without
// comparing. Codes 2 and 3 share read-back mode 2 and differ there only in the flags, 0x00 against
// 0x80.
constexpr std::array<ModeCode, 7> kModeCodes{{
    {0, {0, 0x00}, "LSB", "wide"},
    {1, {1, 0x00}, "USB", "wide"},
    {2, {2, 0x00}, "CW", "wide"},
    {3, {2, kCwNarrowFlag}, "CW", "narrow"},
    {4, {3, 0x00}, "AM", "wide"},
    {5, {3, kAmNarrowFlag}, "AM", "narrow"},
    {6, {4, 0x00}, "FM", "wide"},
}};
}  // namespace

ReadBackMode readBackMode(std::uint8_t setCode) {
  return setCode < kModeCodes.size() ? kModeCodes[setCode].readBack : kModeCodes[0].readBack;
}

std::optional<std::uint8_t> setCodeFor(std::string_view mode, std::string_view filter) {
  // The words must match exactly, case included: "cw" finds no row.
  const auto* it = std::find_if(kModeCodes.begin(), kModeCodes.end(),
                                [&](const ModeCode& c) { return c.mode == mode && c.filter == filter; });
  if (it == kModeCodes.end()) return std::nullopt;
  return it->setCode;
}

}  // namespace frgcat::sim
