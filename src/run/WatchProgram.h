// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The watch: the same port, link and trace as the scans, no terminal; its
// own handlers for SIGTERM, SIGINT, SIGHUP and SIGUSR1. Returns the exit
// status.
#include "run/ProgramSettings.h"
#include "scan/WatchCommand.h"
#include "schedule/ScheduleSettings.h"

namespace frgcat {

int runWatchProgram(const WatchCommand& command, const ProgramSettings& settings, const ScheduleSettings& schedule);

}  // namespace frgcat
