// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Kilohertz.h"

#include <algorithm>

#include "sim/model/ReceiverState.h"

namespace frgcat::sim {

// Turns kHz text into whole 10 Hz units by integer arithmetic alone, so no rounding creeps in. The
// range-checked parse runs the unchecked one first and then drops results outside the receiver's
// limits; the limits themselves are allowed.
std::optional<std::uint32_t> parseKilohertz(std::string_view text) {
  const std::optional<std::uint32_t> units = parseKilohertzUnchecked(text);
  if (!units || *units < ReceiverState::kMinFrequency || *units > ReceiverState::kMaxFrequency) return std::nullopt;
  return units;
}

std::optional<std::uint32_t> parseKilohertzUnchecked(std::string_view text) {
  const auto point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  // Leading zeros are allowed, as in a channel file ("0007050.00").
  if (whole.empty() || whole.size() > 7 || fraction.size() > 2) return std::nullopt;
  // A point must have a digit after it: "7050." is refused.
  if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
  const auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(whole) || !digits(fraction)) return std::nullopt;
  std::uint32_t units = 0;
  for (char c : whole) units = units * 10 + static_cast<std::uint32_t>(c - '0');
  // Seven whole digits and two decimals come to at most 999999999, which fits 32 bits. For
  // "7050.5", 705000 plus 5 tens gives 705050.
  units *= 100;
  if (!fraction.empty()) units += static_cast<std::uint32_t>(fraction[0] - '0') * 10;
  if (fraction.size() == 2) units += static_cast<std::uint32_t>(fraction[1] - '0');
  return units;
}

}  // namespace frgcat::sim
