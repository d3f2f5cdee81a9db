// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ScreenProgram.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "console/PosixTerminal.h"
#include "console/PromptedInput.h"
#include "console/WindowWait.h"
#include "control/MainCycle.h"
#include "core/ErrorAdvice.h"
#include "core/RunTimeError.h"
#include "core/Signals.h"
#include "run/EventLogs.h"
#include "run/FormReport.h"
#include "run/NetworkFront.h"
#include "run/PageFront.h"
#include "run/ScheduleLoading.h"
#include "run/StationLine.h"
#include "scan/ScanStations.h"

namespace frgcat {

namespace {

// Runs the program on the terminal; returns the exit status.
int runOnTerminal(StationLine& line, const ProgramSettings& settings, NetworkFront* network, PageFront* page,
                  const ScanSchedule& schedule, std::string& report) {
  // Brings up the full-screen program step by step: terminal check, schedule, window size, the
  // line to the receiver, the optional network and page fronts, and last the screen. A problem
  // found before the screen is printed at once. Once the screen runs, runOnTerminal turns its
  // ending into a status and a report, and the caller prints the report after the terminal object
  // is gone.
  PosixTerminal terminal;
  Console console(terminal, line.clock);
  Program program{console, line.link, line.trace, line.receiver, line.live};
  program.followPeriodMs = settings.followPeriodMs;
  program.freshMs = settings.freshMs;
  if (schedule.index != nullptr)
    program.stationAt = [schedule](std::uint32_t frequency, std::optional<ModeSetting> mode) {
      const ScanRow at{0, frequency, mode, "", 0};
      return stationsAt(schedule, at, mode, utcMomentAt(static_cast<std::int64_t>(std::time(nullptr)))).station;
    };
  // The sources belong to the fronts, which the caller owns and which outlive this console.
  if (network != nullptr)
    for (WaitSource* source : network->sources()) console.addWaitSource(*source);
  if (page != nullptr) console.addWaitSource(page->source());
  try {
    // The inner try lets a break rejoin the ordinary ending below, while an error or stop signal
    // thrown during closingPause still reaches the outer handlers.
    try {
      runMainCycle(program);
    } catch (const BreakRequested&) {
      line.link.closeLink();
      closingPause(console);
    }
    line.link.closeLink();
    console.finish();
    report = program.lastError.report();  // ended from the trap: no success
    return report.empty() ? 0 : 1;
  } catch (const RunTimeError& error) {
    line.link.closeLink();
    report = reportLine(errorReport(error));
    line.trace.event(report);
    console.finish();
    return 1;
  } catch (const StopRequested& stop) {
    line.trace.event("stopped by signal " + std::to_string(stop.signal));
    // A stop signal does not hide an earlier error: it is still reported, though the status is the
    // signal's, such as 143 for SIGTERM (128 + 15).
    report = program.lastError.report();
    try {
      console.finish();
    } catch (const StopRequested&) {
      // the terminal has gone: nothing more to draw
    }
    return stopExitStatus(stop.signal);
  }
}

}  // namespace

int runScreenProgram(const ProgramSettings& settings, const ScheduleSettings& schedule) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    frgcat::report("needs a terminal on standard input and output");
    return 1;
  }
  installSignalHandlers();
  // The schedule is read before the screen: a bad one is said on the terminal as it is.
  std::optional<LoadedSchedule> loaded;
  if (!schedule.path.empty()) {
    loaded = loadSchedule(schedule, utcMomentAt(static_cast<std::int64_t>(std::time(nullptr))));
    if (!loaded->index) return loaded->status;
  }
  // Points into loaded, which must therefore stay in place until the screen has ended.
  const ScanSchedule stations{loaded ? &*loaded->index : nullptr, schedule.tolerance};
  if (const std::optional<int> ended = waitUntilTheWindowHasRoom()) return *ended;
  StationLine line(settings, LineEnds::AsInTheFrameTable);
  TraceLog log(line.trace);
  // Declared before page so that it is destroyed after it: the page is given this front's backend
  // and shares the line with it.
  std::unique_ptr<NetworkFront> network;
  if (settings.listen) {
    std::string problem;
    network = NetworkFront::open(line, settings, log, problem);
    if (network == nullptr) {
      frgcat::report(settings.listenName + ": cannot listen on " + settings.listen->text + ": " + problem);
      return 2;
    }
    log.event("listening on " + settings.listen->text);
  }
  std::unique_ptr<PageFront> page;
  if (settings.web) {
    std::string problem;
    page = PageFront::open(line, network != nullptr ? &network->backend() : nullptr, settings, log, problem);
    if (page == nullptr) {
      std::fputs(cannotServePageLine(settings, problem).c_str(), stderr);
      return 2;
    }
    std::fputs(pageAddressLines(*page).c_str(), stderr);
    if (network != nullptr) page->shareLineWith(*network);
  }

  std::string report;
  // Stays 1 when runOnTerminal throws before it can return a status.
  int status = 1;
  try {
    status = runOnTerminal(line, settings, network.get(), page.get(), stations, report);
  } catch (const RunTimeError& error) {  // the terminal could not be set up
    report = reportLine(errorLine(error));
  }
  if (!report.empty()) std::fprintf(stderr, "%s\n", report.c_str());
  line.reportTrace();  // only now: printed before the first screen, it would be painted over
  return status;
}

}  // namespace frgcat
