// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "memory/MemoryCommandLine.h"
#include "run/FormChoice.h"
#include "run/FormReport.h"
#include "run/MemoryProgram.h"
#include "run/ScanProgram.h"
#include "run/ScheduleProgram.h"
#include "run/ScreenProgram.h"
#include "run/ServerProgram.h"
#include "run/Usage.h"
#include "run/WatchProgram.h"
#include "scan/WatchCommand.h"
#include "schedule/ScheduleCommand.h"
#include "schedule/ScheduleSettings.h"

namespace frgcat {

namespace {

// Turns the command line into one run of one form and returns its exit status. Words pass through
// a chain of readers: the program's settings take theirs, the schedule's settings read what is
// left, and the form parsers share the remainder. A form parser runs only while no earlier one has
// claimed the run. Whatever no form claims is help, version or an error, and with nothing left
// over the server or the screen starts.
constexpr std::string_view kLicenceLines =
    "Copyright (C) 2026 the frgcat developers.\n"
    "License GPL-3.0-or-later <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Where a bug goes: the home address the build was given, or what to send.
std::string reportingLines(std::string_view home) {
  if (!home.empty()) return "Home page and bug reports: " + std::string(home) + "\n";
  return "To report a bug, send this version, the trace file (--trace) and the steps\n"
         "that led to it; the README's \"Reporting bugs\" says more.\n";
}

// The usage or the version on standard output; a failed write is exit 1.
int printOrFail(std::string_view text, const char* what) {
  // Cleared so that an error left by an earlier call is not given as the reason for this one.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // The flush runs even after a short write, and is needed for the status: buffered text can be
  // accepted by fwrite and still fail to reach its destination here.
  if (std::fflush(stdout) == 0 && written) return 0;
  report(std::string("cannot write the ") + what + ": " + std::strerror(errno != 0 ? errno : EIO));
  return kExitFailed;
}

}  // namespace

int runCommandLine(std::span<const std::string_view> words, Environment environment, const ProgramBuild& build) {
  const CommandLine line = readCommandLine(words, environment);
  if (!line.error.empty()) return badCommandLine(line.error);
  // Checked on the raw words, since the parsers below stop at the first form they find and would
  // not name both.
  if (const std::string both = twoFormsAtOnce(words); !both.empty()) return badCommandLine(both);
  const ScheduleSettings schedule = readScheduleSettings(line.rest, environment);
  if (!schedule.error.empty()) return badCommandLine(schedule.error);
  const ScheduleCommand onAir = parseScheduleCommand(schedule.rest);
  if (!onAir.error.empty()) return badCommandLine(onAir.error);
  const bool scheduling = onAir.form != ScheduleCommand::Form::None;
  // The order is schedule, watch, scan, memory; once one is found the later parsers are skipped
  // and their commands stay at form None, with no error.
  const WatchCommand watch = scheduling ? WatchCommand{} : parseWatchCommand(schedule.rest);
  if (!watch.error.empty()) return badCommandLine(watch.error);
  const bool watching = watch.form != WatchCommand::Form::None;
  const ScanCommand scan = scheduling || watching ? ScanCommand{} : parseScanCommand(schedule.rest);
  if (!scan.error.empty()) return badCommandLine(scan.error);
  const bool scanning = scan.form != ScanCommand::Form::None;
  const MemoryCommand memory = scanning || scheduling || watching ? MemoryCommand{} : parseMemoryCommand(schedule.rest);
  if (!memory.error.empty()) return badCommandLine(memory.error);
  if (!scheduling && !watching && !scanning && memory.form == MemoryCommand::Form::None) {
    // Each path returns, so only the first leftover word counts: "foo --help" reports foo.
    for (const std::string_view word : schedule.rest) {
      if (word == "--help" || word == "-h") return printOrFail(usageText(), "usage");
      if (word == "--version")
        return printOrFail(
            "frgcat " + std::string(build.version) + "\n" + std::string(kLicenceLines) + reportingLines(build.homeUrl),
            "version");
      return badCommandLine("unexpected argument " + std::string(word) + " (try --help)");
    }
  }
  // Held back until here so that --help and --version still answer beside a setting with a bad
  // value.
  if (!line.badValue.empty()) return badCommandLine(line.badValue);
  const ProgramSettings& settings = line.settings;
  if (scheduling) {
    if (settings.serve) return badCommandLine("--serve and the schedule's forms go one at a time");
    return runScheduleProgram(onAir, schedule);
  }
  if (watching) {
    if (settings.serve) return badCommandLine("--serve and the watch go one at a time");
    return runWatchProgram(watch, settings, schedule);
  }
  const bool memoryForm = memory.form != MemoryCommand::Form::None;
  // Schedule and watch runs have already returned. With a scan memoryForm is false, so !scanning
  // only leaves --serve beside a scan to the message below.
  if (schedule.pathByFlag && !scanning && (memoryForm || settings.serve))
    return badCommandLine("--schedule goes with --on-air, --plan-memory, the scans, the watch and the screen");
  if (scanning) {
    if (settings.serve) return badCommandLine("--serve and the scans go one at a time");
    return runScanProgram(scan, settings, schedule);
  }
  if (memory.form != MemoryCommand::Form::None) {
    if (settings.serve) return badCommandLine("--serve and the memory forms go one at a time");
    return runMemoryProgram(memory, settings);
  }
  if (settings.serve) return runServer(settings);
  return runScreenProgram(settings, schedule);
}

}  // namespace frgcat
