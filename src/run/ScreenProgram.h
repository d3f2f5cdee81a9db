// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The full-screen program on the terminal, with the network front when a
// listen address is set. Returns the exit status.
#include "run/ProgramSettings.h"
#include "schedule/ScheduleSettings.h"

namespace frgcat {

// With a schedule and the follower on, the station on air at the followed
// frequency in a row of its own.
int runScreenProgram(const ProgramSettings& settings, const ScheduleSettings& schedule = {});

}  // namespace frgcat
