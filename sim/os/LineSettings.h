// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the program has set the line the way the receiver's CAT port runs.
#include <termios.h>

namespace frgcat::sim {

// True for 4800 bit/s out, 8 data bits, 2 stop bits, no parity, and raw:
// no canonical input, no echo, no output processing. Raises nothing.
bool isCatLine(const termios& settings);

}  // namespace frgcat::sim
