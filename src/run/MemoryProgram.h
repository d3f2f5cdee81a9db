// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory channel forms: the same port, link and trace as the screen
// program, no terminal. Returns the exit status.
#include "memory/MemoryCommandLine.h"
#include "run/ProgramSettings.h"

namespace frgcat {

int runMemoryProgram(const MemoryCommand& command, const ProgramSettings& settings);

}  // namespace frgcat
