// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>

#include "console/Console.h"
#include "receiver/Receiver.h"

namespace frgcat {

// Trims blanks at both ends and pads to width, an odd blank on the right; a
// text as long as the width or longer comes back trimmed, not cut.
std::string centreText(std::string_view text, int width);

// Key "-": 8 up and 2 down by 1 MHz, 5 ends. Raises the link's errors.
void stepMegahertz(Console& console, Receiver& receiver);

// Key "4": 6 up and 4 down by a fine step, 5 ends. Raises the link's errors.
void fineTune(Console& console, Receiver& receiver);

}  // namespace frgcat
