// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/WatchForms.h"

#include <cstdio>

#include "core/ErrorAdvice.h"
#include "core/TextFile.h"
#include "memory/ChannelFile.h"
#include "receiver/SignalStrength.h"
#include "run/FormReport.h"
#include "scan/WatchLog.h"
#include "scan/WatchPlot.h"
#include "scan/WatchSignals.h"
#include "scan/Watcher.h"
#include "schedule/OnAirCsv.h"

namespace frgcat {

namespace {

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

std::string putBackText(const PutBackReport& report) {
  if (report.done.empty() && report.notDone.empty()) return "nothing to put back";
  std::string text;
  if (!report.done.empty()) text = "put back " + joined(report.done);
  if (!report.notDone.empty()) text += std::string(text.empty() ? "" : "; ") + "not put back " + joined(report.notDone);
  return text;
}

std::string rowText(const WatchRow& row, const ScanSchedule& schedule) {
  std::string line = utcText(row.utcMs) + "," + formatKilohertz(row.frequency) + "," + std::to_string(row.meter) + "," +
                     std::to_string(strengthFromMeter(row.meter));
  if (schedule.index != nullptr) {
    const ScanRow at{row.channel, row.frequency, row.setting, "", row.meter};
    line += "," + csvField(stationsAt(schedule, at, row.setting, utcMomentAt(row.utcMs / 1000)).station);
  }
  return line + "\n";
}

// The picture from the whole log; false once a failure is said.
bool writePlot(const WatchCommand& command, Trace& trace) {
  if (command.plotPath.empty()) return true;
  try {
    writeTextFile(command.plotPath, watchPlot(readTextFile(command.outputPath, {})), watchStopSignal);
    return true;
  } catch (const FileFailure& failure) {
    report(trace, failure.what());
  } catch (const StopRequested&) {
    report(trace, command.plotPath + ": not written, stopped by a signal");
  }
  return false;
}

std::string everyText(const WatchCommand& command) {
  std::string text = "every " + std::to_string(command.everySeconds) + " s";
  if (command.forSeconds) text += " for " + std::to_string(*command.forSeconds) + " s";
  else text += " until stopped";
  return text;
}

}  // namespace

int runWatch(const WatchCommand& command, Receiver& receiver, Clock& clock, WallClock& wall, Trace& trace,
             const ScanSchedule& schedule) {
  std::string header(kWatchHeader);
  if (schedule.index != nullptr) header += ",station";
  WatchLog log(command.outputPath, header);
  if (const std::string problem = log.open(); !problem.empty()) {
    report(trace, problem + "; nothing sent");
    return log.wrongHeader() ? 2 : 1;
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
  hooks.row = [&](const WatchRow& row) {
    if (const std::string problem = log.append(rowText(row, schedule)); !problem.empty()) {
      report(trace, problem);
      return false;
    }
    ++rows;
    return true;
  };
  hooks.endAsked = watchEndSignal;
  bool logLost = false;
  hooks.idle = [&] {
    if (takeReopenAsked()) {
      const std::string problem = log.reopen();
      report(trace, problem.empty() ? command.outputPath + " opened again" : problem);
      logLost = !problem.empty();
    }
    if (takePlotAsked()) writePlot(command, trace);
  };
  hooks.lost = [&](std::int64_t utcMs, const RunTimeError& error) {
    report(trace, utcText(utcMs) + ": the receiver is gone, no rows until it answers again: " + errorReport(error));
  };
  hooks.back = [&](std::int64_t utcMs) { report(trace, utcText(utcMs) + ": the receiver answers again"); };
  Watcher watcher(receiver, clock, wall, command, hooks);
  int status = 0;
  try {
    const WatchOutcome outcome = watcher.run();
    const std::string summary = std::to_string(rows) + (rows == 1 ? " row" : " rows") + " written to " +
                                command.outputPath + "; " + putBackText(outcome.putBack);
    switch (outcome.result) {
      case WatchOutcome::Result::DialLocked:
        report(trace, "the dial is locked: unlock it (key 8) and watch again; nothing sent");
        return 1;
      case WatchOutcome::Result::NothingToVisit: report(trace, "no stored channel to visit; nothing sent"); return 1;
      case WatchOutcome::Result::OutputFailed:
        report(trace, "the log failed: " + summary);
        status = 1;
        break;
      case WatchOutcome::Result::Ended:
        report(trace,
               "ended by signal " + std::to_string(outcome.signal) + " at " + utcText(wall.utcMs()) + "; " + summary);
        status = stopExitStatus(outcome.signal);
        break;
      case WatchOutcome::Result::Done: report(trace, summary); break;
    }
    if (outcome.putBack.error) {
      report(trace, errorReport(*outcome.putBack.error));
      if (status == 0) status = 1;
    }
  } catch (const RunTimeError& error) {
    report(trace, errorReport(error) + "; nothing sent but the status request");
    return 1;
  } catch (const StopRequested& stop) {
    trace.event("stopped by signal " + std::to_string(stop.signal));
    report(trace, "stopped; " + std::to_string(rows) + " rows written; the receiver is not put back");
    status = stopExitStatus(stop.signal);
  }
  if (logLost && status == 0) status = 1;
  if (!writePlot(command, trace) && status == 0) status = 1;
  return status;
}

}  // namespace frgcat
