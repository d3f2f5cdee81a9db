// SPDX-License-Identifier: GPL-3.0-or-later
// frgcat: a full-screen CAT control program for the YAESU FRG-100 receiver.
// Here the command line and the settings are read and each form is started:
// the screen, the server, the memory forms.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/StandardDescriptors.h"
#include "memory/MemoryCommandLine.h"
#include "run/MemoryProgram.h"
#include "run/ProgramSettings.h"
#include "run/ScanProgram.h"
#include "run/ScheduleProgram.h"
#include "run/ScreenProgram.h"
#include "run/ServerProgram.h"
#include "run/Usage.h"
#include "run/WatchProgram.h"
#include "scan/WatchCommand.h"
#include "schedule/ScheduleCommand.h"
#include "schedule/ScheduleSettings.h"

namespace {

constexpr std::string_view kLicenceLines =
    "Copyright (C) 2026 the frgcat developers.\n"
    "License GPL-3.0-or-later <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Where a bug goes: the home address the build was given, or what to send.
std::string reportingLines() {
  constexpr std::string_view home = FRGCAT_HOME_URL;
  if (!home.empty()) return "Home page and bug reports: " + std::string(home) + "\n";
  return "To report a bug, send this version, the trace file (--trace) and the steps\n"
         "that led to it; the README's \"Reporting bugs\" says more.\n";
}

// The usage or the version on standard output; a failed write is exit 1.
int printOrFail(std::string_view text, const char* what) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written) return 0;
  std::fprintf(stderr, "frgcat: cannot write the %s: %s\n", what, std::strerror(errno != 0 ? errno : EIO));
  return 1;
}

int badCommandLine(const std::string& text) {
  std::fprintf(stderr, "frgcat: %s\n", text.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  frgcat::openClosedStandardDescriptors();
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  const frgcat::CommandLine line =
      frgcat::readCommandLine(words, [](const char* name) -> const char* { return std::getenv(name); });
  if (!line.error.empty()) return badCommandLine(line.error);
  const frgcat::ScheduleSettings schedule =
      frgcat::readScheduleSettings(line.rest, [](const char* name) -> const char* { return std::getenv(name); });
  if (!schedule.error.empty()) return badCommandLine(schedule.error);
  const frgcat::ScheduleCommand onAir = frgcat::parseScheduleCommand(schedule.rest);
  if (!onAir.error.empty()) return badCommandLine(onAir.error);
  const bool scheduling = onAir.form != frgcat::ScheduleCommand::Form::None;
  const frgcat::WatchCommand watch = scheduling ? frgcat::WatchCommand{} : frgcat::parseWatchCommand(schedule.rest);
  if (!watch.error.empty()) return badCommandLine(watch.error);
  const bool watching = watch.form != frgcat::WatchCommand::Form::None;
  const frgcat::ScanCommand scan =
      scheduling || watching ? frgcat::ScanCommand{} : frgcat::parseScanCommand(schedule.rest);
  if (!scan.error.empty()) return badCommandLine(scan.error);
  const bool scanning = scan.form != frgcat::ScanCommand::Form::None;
  const frgcat::MemoryCommand memory =
      scanning || scheduling || watching ? frgcat::MemoryCommand{} : frgcat::parseMemoryCommand(schedule.rest);
  if (!memory.error.empty()) return badCommandLine(memory.error);
  if (!scheduling && !watching && !scanning && memory.form == frgcat::MemoryCommand::Form::None) {
    for (const std::string_view word : schedule.rest) {
      if (word == "--help" || word == "-h") return printOrFail(frgcat::usageText(), "usage");
      if (word == "--version")
        return printOrFail(
            "frgcat " + std::string(FRGCAT_VERSION) + "\n" + std::string(kLicenceLines) + reportingLines(), "version");
      return badCommandLine("unexpected argument " + std::string(word) + " (try --help)");
    }
  }
  if (!line.badValue.empty()) return badCommandLine(line.badValue);
  const frgcat::ProgramSettings& settings = line.settings;
  if (scheduling) {
    if (settings.serve) return badCommandLine("--serve and the schedule's forms go one at a time");
    return frgcat::runScheduleProgram(onAir, schedule);
  }
  if (watching) {
    if (settings.serve) return badCommandLine("--serve and the watch go one at a time");
    return frgcat::runWatchProgram(watch, settings, schedule);
  }
  if (schedule.pathByFlag && !scanning)
    return badCommandLine("--schedule goes with --on-air, --plan-memory, the scans and the watch");
  if (scanning) {
    if (settings.serve) return badCommandLine("--serve and the scans go one at a time");
    return frgcat::runScanProgram(scan, settings, schedule);
  }
  if (memory.form != frgcat::MemoryCommand::Form::None) {
    if (settings.serve) return badCommandLine("--serve and the memory forms go one at a time");
    return frgcat::runMemoryProgram(memory, settings);
  }
  if (settings.serve) return frgcat::runServer(settings);
  return frgcat::runScreenProgram(settings);
}
