// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ScanProgram.h"

#include <ctime>
#include <optional>

#include "core/LoadInterrupt.h"
#include "core/Signals.h"
#include "run/ScanForms.h"
#include "run/ScheduleLoading.h"
#include "run/StationLine.h"

namespace frgcat {

int runScanProgram(const ScanCommand& command, const ProgramSettings& settings, const ScheduleSettings& schedule) {
  installSignalHandlers();
  catchInterruptBetweenChannels();
  // The schedule is read before the port is opened: a bad one sends nothing.
  std::optional<LoadedSchedule> loaded;
  if (!schedule.path.empty()) {
    loaded = loadSchedule(schedule, utcMomentAt(static_cast<std::int64_t>(std::time(nullptr))));
    if (!loaded->index) return loaded->status;
  }
  StationLine line(settings, LineEnds::None);
  const ScanSchedule stations{loaded ? &*loaded->index : nullptr, schedule.tolerance};
  return line.finish(runScan(command, line.receiver, line.clock, line.trace, stations));
}

}  // namespace frgcat
