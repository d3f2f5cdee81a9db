// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/WatchProgram.h"

#include <ctime>
#include <optional>

#include "core/Signals.h"
#include "core/WallClock.h"
#include "run/ScheduleLoading.h"
#include "run/StationLine.h"
#include "run/WatchForms.h"
#include "scan/WatchSignals.h"

namespace frgcat {

// Sets up a watch run and turns its result into the exit status: signal handlers first, then the
// schedule if a path was given, then the port, and last runWatch, whose status passes through
// line.finish.
int runWatchProgram(const WatchCommand& command, const ProgramSettings& settings, const ScheduleSettings& schedule) {
  installSignalHandlers();
  catchWatchSignals();
  // The schedule is read before the port is opened: a bad one sends nothing.
  std::optional<LoadedSchedule> loaded;
  if (!schedule.path.empty()) {
    loaded = loadSchedule(schedule, utcMomentAt(static_cast<std::int64_t>(std::time(nullptr))));
    if (!loaded->index) return loaded->status;
  }
  StationLine line(settings, LineEnds::None);
  SystemWallClock wall;
  // stations only points into loaded, so loaded must outlive runWatch; without a schedule path the
  // pointer is null.
  const ScanSchedule stations{loaded ? &*loaded->index : nullptr, schedule.tolerance};
  return line.finish(runWatch(command, line.receiver, line.clock, wall, line.trace, stations, schedule.path));
}

}  // namespace frgcat
