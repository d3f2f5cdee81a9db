// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The forms that read a schedule: --on-air (no port opened) and
// --plan-memory. Returns the exit status: 0 done, 1 a file failed, 2 a bad
// command line or schedule.
#include "schedule/ScheduleCommand.h"
#include "schedule/ScheduleSettings.h"

namespace frgcat {

int runScheduleProgram(const ScheduleCommand& command, const ScheduleSettings& schedule);

}  // namespace frgcat
