// SPDX-License-Identifier: GPL-3.0-or-later
// frgcat: a full-screen CAT control program for the YAESU FRG-100 receiver.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/PosixTerminal.h"
#include "console/PromptedInput.h"
#include "console/WindowWait.h"
#include "control/FollowSetting.h"
#include "control/KeyTable.h"
#include "control/MainCycle.h"
#include "core/Clock.h"
#include "core/ErrorAdvice.h"
#include "core/RunTimeError.h"
#include "core/Signals.h"
#include "core/StandardDescriptors.h"
#include "link/PosixSerialDevice.h"
#include "memory/LoadInterrupt.h"
#include "memory/MemoryCommandLine.h"
#include "memory/MemoryForms.h"
#include "net/ListenAddress.h"
#include "net/NetListener.h"
#include "net/ReceiverBackend.h"
#include "net/RigctlService.h"
#include "receiver/Receiver.h"
#include "scan/ScanCommand.h"
#include "scan/ScanForms.h"

namespace {

constexpr std::string_view kLicenceLines =
    "Copyright (C) 2026 the frgcat developers.\n"
    "License GPL-3.0-or-later <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr std::string_view kUsage =
    "Usage: frgcat [--help | --version]\n"
    "       frgcat --save-memory FILE | --list-memory | --load-memory FILE [--dry-run]\n"
    "       frgcat --scan FROM TO STEP [options] | --scan-memory [options]\n"
    "\n"
    "Full-screen CAT control program for the YAESU FRG-100 receiver, on its\n"
    "serial line at 4800 bit/s, 8 data bits, no parity, 2 stop bits.\n"
    "\n"
    "The memory channels, without a screen (a channel file is CSV with the header\n"
    "channel,frequency_khz,mode,filter,name; see frgcat(1)):\n"
    "  --save-memory FILE  write channels 1-52 and the VFO to FILE (- for stdout)\n"
    "  --list-memory       show the channels as a table, the current one marked\n"
    "  --load-memory FILE  check the whole file, then store each row in its\n"
    "                      channel, put the VFO back and read every channel back;\n"
    "                      Ctrl+C stops between channels\n"
    "  --dry-run           with --load-memory: print the frames, send nothing\n"
    "  Exit status 0 done, 1 receiver or file failure, 2 bad command line.\n"
    "\n"
    "Keys of the menu:\n";
// The keys' lines come from the key table, between the two parts.
constexpr std::string_view kUsageAfterKeys =
    "  Ctrl+C in any question ends the program.\n"
    "\n"
    "Settings (environment):\n"
    "  FRGCAT_PORT   the serial device (default /dev/ttyS1; a USB adapter is\n"
    "                usually /dev/ttyUSB0)\n"
    "  FRGCAT_TRACE  a file to append a trace of the link to (off by default);\n"
    "                never waited for: lines it cannot take are dropped, and\n"
    "                said on the way out\n"
    "  FRGCAT_FOLLOW follow the dial: while the menu waits for a key, read the\n"
    "                receiver every this many ms (100 to 3600000; off by default)\n"
    "                and show its frequency, mode, filter and S-meter in the band\n"
    "  FRGCAT_LISTEN serve other station software over the rigctld protocol:\n"
    "                PORT (on 127.0.0.1), ADDR:PORT or [ADDR6]:PORT (off by\n"
    "                default; no authentication: see the README)\n"
    "\n"
    "Error numbers shown in the status band (acknowledge with ENTER to retry):\n"
    "   5  Illegal function call  a channel outside 0 to 255\n"
    "   6  Overflow               a channel far outside 0 to 255\n"
    "  24  Device timeout         DSR or CTS stayed down, or the receiver did not\n"
    "                             answer: check power, cable, interface, FRGCAT_PORT\n"
    "  57  Device I/O error       line error, or the adapter was unplugged\n"
    "  68  Device unavailable     FRGCAT_PORT missing, not a serial port, no\n"
    "                             permission (dialout group), or in use\n"
    "  69  Communication-buffer overflow  more than 512 bytes arrived unread\n"
    "Set FRGCAT_TRACE to see the detail of an error.\n";

std::string usage() {
  return std::string(kUsage).insert(kUsage.find("Keys of the menu:"), frgcat::kScanUsage) + frgcat::keyHelpLines() +
         std::string(kUsageAfterKeys);
}

// The usage or the version on standard output; a failed write is exit 1.
int printOrFail(std::string_view text, const char* what) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written) return 0;
  std::fprintf(stderr, "frgcat: cannot write the %s: %s\n", what, std::strerror(errno != 0 ? errno : EIO));
  return 1;
}

// The network front when FRGCAT_LISTEN asks for it: the setting read and the
// socket bound before the screen, so a fault is told plainly on stderr.
struct NetworkFront {
  frgcat::Receiver receiver;
  frgcat::ReceiverBackend backend{receiver};
  frgcat::RigctlService service;
  std::unique_ptr<frgcat::NetListener> listener;

  NetworkFront(frgcat::CatLink& link, frgcat::Clock& clock, frgcat::Trace& trace)
      : receiver(link, frgcat::Receiver::LineEnds::None), service(backend, clock, hooks(trace)) {}

  static frgcat::RigctlHooks hooks(frgcat::Trace& trace) {
    frgcat::RigctlHooks out;
    out.status = [&trace](const std::string& text) {
      trace.event(text.empty() ? "Network: the receiver answers again" : text);
    };
    return out;
  }
};

std::string envOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// The trace, the clock, the port and the link to the receiver, from the
// settings: the same for the screen program and the memory forms.
struct ReceiverLine {
  frgcat::Trace trace;
  frgcat::SteadyClock clock;
  frgcat::PosixSerialDevice device;
  frgcat::CatLink link;

  ReceiverLine()
      : trace(traceFromSetting()), device(envOr("FRGCAT_PORT", "/dev/ttyS1"), trace), link(device, clock, trace) {}

  static frgcat::Trace traceFromSetting() {
    const std::string path = envOr("FRGCAT_TRACE", "");
    return path.empty() ? frgcat::Trace() : frgcat::Trace(path);
  }
  // A trace that failed says so, once nothing else will be drawn over it.
  void reportTrace() const {
    if (const std::string problem = trace.problem(); !problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
  }
};

// Runs the program on the terminal; returns the exit status.
int runOnTerminal(frgcat::CatLink& link, frgcat::Trace& trace, frgcat::Clock& clock, int followPeriodMs,
                  NetworkFront* network, std::string& report) {
  using namespace frgcat;
  PosixTerminal terminal;
  Console console(terminal, clock);
  Program program{console, link, trace};
  program.followPeriodMs = followPeriodMs;
  if (network != nullptr) {
    // What the network front reads reaches the band as the dial follower's does.
    network->backend.onOperating = [&program, &clock](const OperatingData& data) {
      program.live.setOperating(data, clock.nowMs());
    };
    network->backend.onUnanswered = [&program] { program.live.setUnanswered(); };
    network->backend.recent = [&program, &clock](int maxAgeMs) {
      return program.live.operating(clock.nowMs(), maxAgeMs);
    };
    console.addWaitSource(*network->listener);
  }
  try {
    try {
      runMainCycle(program);
    } catch (const BreakRequested&) {
      link.closeLink();
      closingPause(console);
    }
    link.closeLink();
    console.finish();
    report = program.lastError.report();  // ended from the trap: no success
    return report.empty() ? 0 : 1;
  } catch (const RunTimeError& error) {
    link.closeLink();
    report = "frgcat: " + frgcat::errorReport(error);
    trace.event(report);
    console.finish();
    return 1;
  } catch (const StopRequested& stop) {
    trace.event("stopped by signal " + std::to_string(stop.signal));
    report = program.lastError.report();
    try {
      console.finish();
    } catch (const StopRequested&) {
      // the terminal has gone: nothing more to draw
    }
    return 128 + stop.signal;
  }
}

// The memory channel forms: the same port, link and trace as the screen
// program, no terminal. Returns the exit status.
int runMemoryForm(const frgcat::MemoryCommand& command) {
  using namespace frgcat;
  installSignalHandlers();
  if (command.form == MemoryCommand::Form::Load) catchInterruptBetweenChannels();
  if (command.form == MemoryCommand::Form::Load && command.dryRun) return printLoadFrames(command.path);
  ReceiverLine line;
  Receiver receiver(line.link, Receiver::LineEnds::None);
  int status = 2;
  switch (command.form) {
    case MemoryCommand::Form::Save: status = saveMemory(receiver, line.trace, command.path); break;
    case MemoryCommand::Form::List: status = listMemory(receiver, line.trace); break;
    case MemoryCommand::Form::Load: status = loadMemory(receiver, line.trace, command.path); break;
    case MemoryCommand::Form::None: break;
  }
  line.link.closeLink();
  line.reportTrace();
  return status;
}

// The scans: as the memory forms, Ctrl+C stopping between points.
int runScanForm(const frgcat::ScanCommand& command) {
  if (!command.error.empty()) {
    std::fprintf(stderr, "frgcat: %s\n", command.error.c_str());
    return 2;
  }
  frgcat::installSignalHandlers();
  frgcat::catchInterruptBetweenChannels();
  ReceiverLine line;
  frgcat::Receiver receiver(line.link, frgcat::Receiver::LineEnds::None);
  const int status = frgcat::runScan(command, receiver, line.trace);
  line.link.closeLink();
  line.reportTrace();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  frgcat::openClosedStandardDescriptors();
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  if (const frgcat::ScanCommand scan = frgcat::parseScanCommand(words);
      scan.form != frgcat::ScanCommand::Form::None || !scan.error.empty())
    return runScanForm(scan);
  const frgcat::MemoryCommand memory = frgcat::parseMemoryCommand(words);
  if (!memory.error.empty()) {
    std::fprintf(stderr, "frgcat: %s\n", memory.error.c_str());
    return 2;
  }
  if (memory.form != frgcat::MemoryCommand::Form::None) return runMemoryForm(memory);
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg == "--help" || arg == "-h") return printOrFail(usage(), "usage");
    if (arg == "--version")
      return printOrFail("frgcat " + std::string(FRGCAT_VERSION) + "\n" + std::string(kLicenceLines), "version");
    std::fprintf(stderr, "frgcat: unexpected argument %s (try --help)\n", argv[i]);
    return 2;
  }
  const std::string follow = envOr("FRGCAT_FOLLOW", "");
  const std::optional<int> followPeriodMs = frgcat::followPeriodMs(follow);
  if (!followPeriodMs) {
    std::fprintf(stderr, "frgcat: FRGCAT_FOLLOW must be a period in whole milliseconds from 100 to %d, not \"%s\"\n",
                 frgcat::kLongestFollowPeriodMs, follow.c_str());
    return 2;
  }
  std::optional<frgcat::ListenAddress> listenAddress;
  if (const char* setting = std::getenv("FRGCAT_LISTEN"); setting != nullptr && *setting != '\0') {
    auto parsed = frgcat::parseListenAddress(setting);
    if (const std::string* problem = std::get_if<std::string>(&parsed)) {
      std::fprintf(stderr, "frgcat: %s\n", problem->c_str());
      return 2;
    }
    listenAddress = std::get<frgcat::ListenAddress>(parsed);
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("frgcat: needs a terminal on standard input and output\n", stderr);
    return 1;
  }
  frgcat::installSignalHandlers();
  if (const std::optional<int> ended = frgcat::waitUntilTheWindowHasRoom()) return *ended;
  ReceiverLine line;
  frgcat::Trace& trace = line.trace;
  std::unique_ptr<NetworkFront> network;
  if (listenAddress) {
    network = std::make_unique<NetworkFront>(line.link, line.clock, trace);
    std::string problem;
    network->listener = frgcat::NetListener::open(*listenAddress, network->service, problem);
    if (network->listener == nullptr) {
      std::fprintf(stderr, "frgcat: FRGCAT_LISTEN: cannot listen on %s: %s\n", listenAddress->text.c_str(),
                   problem.c_str());
      return 2;
    }
    trace.event("network: listening on " + listenAddress->text);
  }

  std::string report;
  int status = 1;
  try {
    status = runOnTerminal(line.link, trace, line.clock, *followPeriodMs, network.get(), report);
  } catch (const frgcat::RunTimeError& error) {  // the terminal could not be set up
    report = "frgcat: " + frgcat::errorLine(error);
  }
  if (!report.empty()) std::fprintf(stderr, "%s\n", report.c_str());
  line.reportTrace();  // only now: printed before the first screen, it would be painted over
  return status;
}
