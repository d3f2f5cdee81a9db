// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "console/Console.h"
#include "receiver/Receiver.h"

namespace frgcat {

// Key "-": 8 up and 2 down by 1 MHz, 5 ends. Raises the link's errors.
void stepMegahertz(Console& console, Receiver& receiver);

// Key "4": 6 up and 4 down by a fine step, 5 ends. Raises the link's errors.
void fineTune(Console& console, Receiver& receiver);

}  // namespace frgcat
