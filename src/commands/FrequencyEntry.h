// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/Console.h"
#include "receiver/Receiver.h"

namespace frgcat {

// The frequency of an entry in whole kHz, in 10 Hz units, or nothing when the
// entry would not make a sound five-byte frame: not zero to five digits, or
// 30000 and above (no tens-of-MHz digit for it).
std::optional<std::uint32_t> enteredFrequency(std::string_view entry);

// Key "/": asks for the frequency in rows 22-23 and sets it; refused entries
// beep and are asked again. Leaves the window at rows 22-23 and the link
// closed. Raises the link's errors (68 or 24 before the question).
void enterFrequency(Console& console, Receiver& receiver);

}  // namespace frgcat
