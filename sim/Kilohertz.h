// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Frequencies as the simulator's options and input files write them: kHz
// with up to two decimals, read as the receiver's 10 Hz units.
#include <cstdint>
#include <optional>
#include <string_view>

namespace frgcat::sim {

// A frequency in kHz with up to two decimals ("14200", "7050.5") as 10 Hz
// units; nothing when it is not such a number or lies outside 50 to 30000.
std::optional<std::uint32_t> parseKilohertz(std::string_view text);
// The same number with no range: a width, "0.5" to "99999.99".
std::optional<std::uint32_t> parseKilohertzUnchecked(std::string_view text);

}  // namespace frgcat::sim
