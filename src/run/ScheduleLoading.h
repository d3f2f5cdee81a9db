// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The schedule a user names, read within its bound and indexed; its bad lines
// counted on standard error with the first one's number.
#include <optional>
#include <string>

#include "schedule/ScheduleIndex.h"
#include "schedule/ScheduleSettings.h"

namespace frgcat {

// The index, or the exit status once the problem is said: 1 for a file that
// cannot be read, 2 for one too large or with no good line, 128 + the signal
// when a stop signal ended a read that waited.
struct LoadedSchedule {
  std::optional<ScheduleIndex> index;
  int status = 0;
};
LoadedSchedule loadSchedule(const ScheduleSettings& settings, const UtcMoment& moment);

}  // namespace frgcat
