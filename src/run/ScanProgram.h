// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scans: the same port, link and trace as the memory forms, no terminal,
// Ctrl+C stopping between points. Returns the exit status.
#include "run/ProgramSettings.h"
#include "scan/ScanCommand.h"
#include "schedule/ScheduleSettings.h"

namespace frgcat {

// With a schedule's path, the rows and the picture name the stations on air.
int runScanProgram(const ScanCommand& command, const ProgramSettings& settings, const ScheduleSettings& schedule);

}  // namespace frgcat
