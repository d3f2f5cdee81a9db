// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The full-screen program on the terminal, with the network front when a
// listen address is set. Returns the exit status.
#include "run/ProgramSettings.h"

namespace frgcat {

int runScreenProgram(const ProgramSettings& settings);

}  // namespace frgcat
