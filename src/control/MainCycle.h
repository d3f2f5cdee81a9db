// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "control/Program.h"

namespace frgcat {

// The start sequence and the polling loop, pass after pass. Returns when the
// operator quits with Q. A run-time error goes to the trap; after the
// acknowledgement a new pass starts. Raises what the trap itself raises,
// BreakRequested (Ctrl+C in a line input) and StopRequested (a signal).
void runMainCycle(Program& program);

// The quit sequence: white on black, the band cleared.
void quitScreen(Program& program);

}  // namespace frgcat
