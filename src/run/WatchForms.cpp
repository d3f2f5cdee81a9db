// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/WatchForms.h"

#include <cstdio>

#include "core/ErrorAdvice.h"
#include "core/Signals.h"
#include "core/TextFile.h"
#include "memory/ChannelFile.h"
#include "receiver/SignalStrength.h"
#include "run/FormReport.h"
#include "scan/PutBack.h"
#include "scan/Scanner.h"
#include "scan/WatchLog.h"
#include "scan/WatchPlot.h"
#include "scan/WatchSignals.h"
#include "scan/Watcher.h"
#include "schedule/OnAirCsv.h"

namespace frgcat {

namespace {

// Runs a watch: rows of readings go to a CSV log until the time is up, a signal comes or something
// fails; then the receiver is put back and the picture drawn. runWatch checks its files and opens
// the log before the watcher starts, and hears from the watcher through hooks. Those hooks hold
// references to runWatch's locals, among them the row count, the ending signal and the state of
// the log, which the code after the run reads to choose the summary and exit status.
std::string rowText(const WatchRow& row, const ScanSchedule& schedule) {
  std::string line = utcText(row.utcMs) + "," + formatKilohertz(row.frequency) + "," + std::to_string(row.meter) + "," +
                     std::to_string(strengthFromMeter(row.meter));
  if (schedule.index != nullptr) {
    const ScanRow at{row.channel, row.frequency, row.setting, "", row.meter};
    // Milliseconds are cut to whole seconds for the lookup, so 1500 becomes 1. The name is passed
    // through csvField as it may hold a comma.
    line += "," + csvField(stationsAt(schedule, at, row.setting, utcMomentAt(row.utcMs / 1000)).station);
  }
  return line + "\n";
}

// The picture from the whole log; false once a failure is said.
bool writePlot(const WatchCommand& command, Trace& trace) {
  // No picture asked for counts as success, so callers need not check the path.
  if (command.plotPath.empty()) return true;
  try {
    // The log is read back from disk, so rows kept from an earlier run are in the picture as well.
    writeTextFile(command.plotPath, watchPlot(readTextFile(command.outputPath, {})), watchStopSignal);
    return true;
  } catch (const FileFailure& failure) {
    report(trace, failure.what());
  } catch (const StopRequested&) {
    report(trace, command.plotPath + ": not written, stopped by a signal");
  }
  return false;
}

// Gives "every 60 s for 3600 s", or "every 60 s until stopped" when no length is set.
std::string everyText(const WatchCommand& command) {
  std::string text = "every " + std::to_string(command.everySeconds) + " s";
  if (command.forSeconds) text += " for " + std::to_string(*command.forSeconds) + " s";
  else text += " until stopped";
  return text;
}

// Every file the watch writes, checked before a frame is sent, and none of
// them a file it reads: the log is read back for the picture, the schedule
// for the stations. The log itself is checked by opening it. 0, or 2 once the
// problem is said.
int checkTargets(const WatchCommand& command, const std::string& schedulePath, Trace& trace) {
  if (!command.plotPath.empty()) {
    if (const std::string why = unwritableReason(command.plotPath); !why.empty()) {
      report(trace, "cannot write " + command.plotPath + ": " + why + "; nothing sent");
      return 2;
    }
    if (sameFile(command.outputPath, command.plotPath)) {
      report(trace, "--output and --plot are one file, " + command.plotPath + "; nothing sent");
      return 2;
    }
  }
  if (schedulePath.empty()) return 0;
  struct Target {
    std::string_view flag;
    // A reference to the command's own string, good only while the command lives.
    const std::string& path;
  };
  const Target targets[] = {{"--output", command.outputPath}, {"--plot", command.plotPath}};
  for (const Target& target : targets) {
    // An empty path is a picture not asked for, and is passed over.
    if (target.path.empty() || !sameFile(schedulePath, target.path)) continue;
    report(trace, std::string(target.flag) + " " + target.path + " is the --schedule file " + schedulePath +
                      ": a watch never writes the file it reads; nothing sent");
    return 2;
  }
  return 0;
}

// What the put-back could not do, said as the scans say it; the status made
// 1 where it failed.
int sayPutBackFailures(const PutBackReport& putBack, int status, Trace& trace) {
  if (putBack.error) {
    report(trace, errorReport(*putBack.error));
    // Replaces even a signal's status, so 143 becomes 1; steps merely not done, below, only raise
    // a 0.
    status = 1;
  }
  if (!putBack.left.empty()) report(trace, receiverLeftText(putBack));
  if (!putBack.notDone.empty() && status == 0) status = 1;
  return status;
}

}  // namespace

int runWatch(const WatchCommand& command, Receiver& receiver, Clock& clock, WallClock& wall, Trace& trace,
             const ScanSchedule& schedule, const std::string& schedulePath) {
  if (const int status = checkTargets(command, schedulePath, trace); status != 0) return status;
  std::string header(kWatchHeader);
  // Must go by the same condition as rowText, or the header and the rows would differ in their
  // number of columns.
  if (schedule.index != nullptr) header += ",station";
  WatchLog log(command.outputPath, header);
  if (const std::string problem = log.open(); !problem.empty()) {
    report(trace, problem + "; nothing sent");
    return 2;
  }
  if (log.droppedBytes() > 0)
    report(trace, command.outputPath + ": a last row cut short (" + std::to_string(log.droppedBytes()) +
                      " bytes) dropped; the rows go on after the last whole one");
  std::size_t rows = 0;
  WatchHooks hooks;
  hooks.found = [&](const StatusBlock& block) { report(trace, "the receiver as found: " + describeFound(block)); };
  hooks.firstRound = [&](std::int64_t utcMs) {
    report(trace, "the first round at " + utcText(utcMs) + ", then " + everyText(command));
  };
  // False tells the watcher that the log did not take the row. The row is counted only after the
  // append, so the summary gives rows really written.
  hooks.row = [&](const WatchRow& row) {
    if (const std::string problem = log.append(rowText(row, schedule)); !problem.empty()) {
      report(trace, problem);
      return false;
    }
    ++rows;
    return true;
  };
  // SIGTERM and SIGINT come as the watch's own flag; every other stop signal
  // is taken as the scans take it, so that the frames that put the receiver
  // back can still go out, and the watch ends with it.
  int endedBy = 0;
  // The first signal seen is kept and given again at each later call, so a second one does not
  // change the exit status.
  hooks.endAsked = [&endedBy] {
    if (endedBy == 0) endedBy = watchEndSignal();
    if (endedBy == 0) endedBy = takeStopSignal();
    return endedBy;
  };
  bool logLost = false;
  hooks.idle = [&] {
    if (takeReopenAsked()) {
      const std::string problem = log.reopen();
      report(trace, problem.empty() ? command.outputPath + " opened again" : problem);
      // Set anew at each reopening: a failure counts at the end only if no later reopening
      // succeeded.
      logLost = !problem.empty();
    }
    // The result is dropped here: a picture that fails during the watch is said but leaves the
    // exit status alone.
    if (takePlotAsked()) writePlot(command, trace);
  };
  hooks.lost = [&](std::int64_t utcMs, const RunTimeError& error) {
    report(trace, utcText(utcMs) + ": the receiver is gone, no rows until it answers again: " + errorReport(error));
  };
  hooks.back = [&](std::int64_t utcMs) { report(trace, utcText(utcMs) + ": the receiver answers again"); };
  // The hooks are all filled in by now; the watcher is built last.
  Watcher watcher(receiver, clock, wall, command, hooks);
  const auto summary = [&](const PutBackReport& putBack) {
    return std::to_string(rows) + (rows == 1 ? " row" : " rows") + " written to " + command.outputPath + "; " +
           putBackText(putBack);
  };
  const auto ended = [&](int signal, const PutBackReport& putBack) {
    report(trace,
           "ended by signal " + std::to_string(signal) + " at " + utcText(wall.utcMs()) + "; " + summary(putBack));
  };
  int status = 0;
  try {
    const WatchOutcome outcome = watcher.run();
    switch (outcome.result) {
      case WatchOutcome::Result::DialLocked:
        report(trace, "the dial is locked: unlock it (key 8) and watch again; nothing sent");
        // This and the next case return at once, with no put-back to report and no picture.
        return 1;
      case WatchOutcome::Result::NothingToVisit: report(trace, "no stored channel to visit; nothing sent"); return 1;
      case WatchOutcome::Result::OutputFailed:
        report(trace, "the log failed: " + summary(outcome.putBack));
        status = 1;
        break;
      case WatchOutcome::Result::Ended:
        ended(outcome.signal, outcome.putBack);
        status = stopExitStatus(outcome.signal);
        break;
      case WatchOutcome::Result::Done: report(trace, summary(outcome.putBack)); break;
    }
    status = sayPutBackFailures(outcome.putBack, status, trace);
  } catch (const RunTimeError& error) {
    report(trace, errorReport(error) + "; nothing sent but the status request");
    return 1;
  } catch (const StopRequested& stop) {
    // Stopped in the middle of an exchange: taken, and the receiver put back.
    const int signal = endedBy != 0 ? endedBy : stop.signal;
    // Clears the pending signal, which could otherwise stop the put-back at its first exchange. A
    // new signal during the put-back ends in the inner catch.
    takeStopSignal();
    trace.event("stopped by signal " + std::to_string(signal));
    status = stopExitStatus(signal);
    try {
      const PutBackReport putBack = watcher.putBack();
      ended(signal, putBack);
      status = sayPutBackFailures(putBack, status, trace);
    } catch (const StopRequested&) {
      report(trace, "stopped again; " + std::to_string(rows) + " rows written; the receiver is not put back");
    }
  }
  // Only a 0 is replaced, so a signal's status stands.
  if (logLost && status == 0) status = 1;
  // writePlot comes first in the condition so that the picture is tried even when the status is
  // already not 0.
  if (!writePlot(command, trace) && status == 0) status = 1;
  return status;
}

}  // namespace frgcat
