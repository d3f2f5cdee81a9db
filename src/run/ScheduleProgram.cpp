// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ScheduleProgram.h"

#include <cstdio>
#include <ctime>

#include "core/Signals.h"
#include "core/StopRequest.h"
#include "memory/LoadInterrupt.h"
#include "memory/TextFile.h"
#include "run/ScheduleLoading.h"
#include "schedule/OnAirCsv.h"

namespace frgcat {

namespace {

int writeOut(const std::string& path, const std::string& text) {
  try {
    writeTextFile(path.empty() ? std::string(kStandardStream) : path, text, stopOrInterruptSignal);
    return 0;
  } catch (const FileFailure& failure) {
    std::fprintf(stderr, "frgcat: %s\n", failure.what());
  } catch (const StopRequested& stop) {
    return 128 + stop.signal;
  }
  return 1;
}

int runOnAir(const ScheduleCommand& command, const ScheduleIndex& index, const UtcMoment& moment,
             const ScheduleSettings& schedule) {
  const std::vector<OnAirHit> hits =
      command.frequency ? index.onAir(*command.frequency, schedule.tolerance.value_or(kWideTolerance), moment)
                        : index.onAir(moment);
  return writeOut("", onAirCsv(hits));
}

}  // namespace

int runScheduleProgram(const ScheduleCommand& command, const ScheduleSettings& schedule) {
  installSignalHandlers();
  if (schedule.path.empty()) {
    std::fprintf(stderr, "frgcat: %s needs a schedule: --schedule FILE or FRGCAT_SCHEDULE\n",
                 command.form == ScheduleCommand::Form::OnAir ? "--on-air" : "--plan-memory");
    return 2;
  }
  const UtcMoment moment = askedMoment(command, static_cast<std::int64_t>(std::time(nullptr)));
  const LoadedSchedule loaded = loadSchedule(schedule, moment);
  if (!loaded.index) return loaded.status;
  if (command.form == ScheduleCommand::Form::OnAir) return runOnAir(command, *loaded.index, moment, schedule);
  return 2;
}

}  // namespace frgcat
