// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ScheduleProgram.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <optional>

#include "core/LoadInterrupt.h"
#include "core/Signals.h"
#include "core/StopRequest.h"
#include "core/TextFile.h"
#include "run/FormInput.h"
#include "run/FormReport.h"
#include "run/HeardScan.h"
#include "run/ScheduleLoading.h"
#include "schedule/MemoryPlan.h"
#include "schedule/OnAirCsv.h"

namespace frgcat {

namespace {

// A sweep of the whole range in 10 Hz steps is under 60 MB.
constexpr std::size_t kLargestHeardScan = std::size_t{64} << 20;

// Answers from a schedule without a receiver: either the list of what is on the air or a channel
// file planned from it. One moment is settled first, then used both to load the index and to query
// it, so season and hits belong together. Both forms end in writeOut, which turns a file failure
// into 1 and a stop signal into that signal's status.
int writeOut(const std::string& path, const std::string& text) {
  try {
    writeTextFile(path.empty() ? std::string(kStandardStream) : path, text, stopOrInterruptSignal);
    return 0;
  } catch (const FileFailure& failure) {
    report(failure.what());
  } catch (const StopRequested& stop) {
    return stopExitStatus(stop.signal);
  }
  return 1;
}

int runOnAir(const ScheduleCommand& command, const ScheduleIndex& index, const UtcMoment& moment,
             const ScheduleSettings& schedule) {
  // A frequency asked for is matched within the set tolerance, or kWideTolerance when none is set;
  // without one, the moment alone selects.
  const std::vector<OnAirHit> hits =
      command.frequency ? index.onAir(*command.frequency, schedule.tolerance.value_or(kWideTolerance), moment)
                        : index.onAir(moment);
  return writeOut("", onAirCsv(hits));
}

// The readings of --heard, or the exit status once the problem is said.
struct HeardReadings {
  // Empty only on failure, so runPlan tests this and reads status only then.
  std::optional<std::map<std::uint32_t, int>> meters;
  int status = 0;
};
HeardReadings heardReadings(const std::string& path) {
  const FormInput input = readFormInput(path, kLargestHeardScan, "not a scan's CSV");
  if (!input.text) return {std::nullopt, input.status};
  HeardScan heard = parseHeardScan(*input.text);
  if (!heard.problem.empty()) {
    report(path + ": " + heard.problem);
    return {std::nullopt, 2};
  }
  return {std::move(heard.meters), 0};
}

int runPlan(const ScheduleCommand& command, const ScheduleIndex& index, const UtcMoment& moment,
            const ScheduleSettings& schedule) {
  PlanOptions options;
  options.from = command.from;
  options.to = command.to;
  options.language = command.language;
  options.target = command.target;
  options.level = command.level;
  options.first = command.first;
  options.tolerance = schedule.tolerance.value_or(kWideTolerance);
  if (!command.heardPath.empty()) {
    HeardReadings heard = heardReadings(command.heardPath);
    if (!heard.meters) return heard.status;
    // Without a heard path this line is not reached and options.heard keeps its default.
    options.heard = std::move(heard.meters);
  }
  const MemoryPlan plan = planMemory(index.onAir(moment), options);
  // With first at 50 and two left over, the line reads "2 frequencies on the air left out:
  // channels 50 to 52 are full". It does not change the exit status.
  if (plan.leftOut > 0)
    report(std::to_string(plan.leftOut) + (plan.leftOut == 1 ? " frequency" : " frequencies") +
           " on the air left out: channels " + std::to_string(command.first) + " to 52 are full");
  // An empty plan is no failure: the channel file is still written and the status is that of the
  // write.
  if (plan.channels.empty()) report("nothing on the air passes the filters");
  return writeOut(command.outputPath, channelFileText(plan));
}

}  // namespace

int runScheduleProgram(const ScheduleCommand& command, const ScheduleSettings& schedule) {
  installSignalHandlers();
  if (schedule.path.empty()) {
    return badCommandLine(std::string(command.form == ScheduleCommand::Form::OnAir ? "--on-air" : "--plan-memory") +
                          " needs a schedule: --schedule FILE or FRGCAT_SCHEDULE");
  }
  // The clock is read once, here. A second reading later could fall past a change of season or
  // broadcast and disagree with the loaded index.
  const UtcMoment moment = askedMoment(command, static_cast<std::int64_t>(std::time(nullptr)));
  const LoadedSchedule loaded = loadSchedule(schedule, moment);
  if (!loaded.index) return loaded.status;
  // Both forms take the index by reference, and loaded holds it until they return.
  if (command.form == ScheduleCommand::Form::OnAir) return runOnAir(command, *loaded.index, moment, schedule);
  return runPlan(command, *loaded.index, moment, schedule);
}

}  // namespace frgcat
