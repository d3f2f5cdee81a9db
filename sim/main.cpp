// SPDX-License-Identifier: GPL-3.0-or-later
// frgcat-sim: a virtual FRG-100 on a pseudo-terminal or a serial device, for
// trying and testing frgcat without the receiver.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/RunTimeError.h"
#include "sim/InputFiles.h"
#include "sim/SimOptions.h"
#include "sim/Simulator.h"
#include "sim/os/StopSignals.h"

namespace {
// Caps a single wait only; serviceOnce returns earlier when something is due or a stop signal
// arrives.
constexpr std::int64_t kMaxWaitNs = 1'000'000'000;

int run(const frgcat::sim::SimOptions& options) {
  // Comes before the Simulator opens anything, and the mask goes to each serviceOnce call so that
  // a stop signal can end the wait.
  const sigset_t waitMask = frgcat::sim::installStopSignals();
  frgcat::sim::Simulator simulator(options);
  // The line is already open here, so a reader can use the port at once. Without the flush, a
  // piped stdout would hold the text back while the loop runs.
  if (std::printf("port %s\n", simulator.portPath().c_str()) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "frgcat-sim: cannot write to stdout\n");
    return 1;
  }
  while (!simulator.finished() && frgcat::sim::stopSignal() == 0) simulator.serviceOnce(kMaxWaitNs, &waitMask);
  // After a hang-up the loop ends through finished() with no signal, and nothing is noted; both
  // ways exit with 0.
  if (frgcat::sim::stopSignal() != 0) simulator.noteStop(frgcat::sim::stopSignal());
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  using frgcat::sim::CommandLine;
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  const CommandLine commandLine = frgcat::sim::parseCommandLine(words);
  switch (commandLine.action) {
    case CommandLine::Action::Help: std::fputs(frgcat::sim::usageText().c_str(), stdout); return 0;
    case CommandLine::Action::Version: std::printf("frgcat-sim %s\n", FRGCAT_VERSION); return 0;
    case CommandLine::Action::Error:
      // One line: the value, what it may be, and where the rest is.
      std::fprintf(stderr, "frgcat-sim: %s; see frgcat-sim --help\n", commandLine.error.c_str());
      return 2;
    case CommandLine::Action::Run: break;
  }
  frgcat::sim::SimOptions options = commandLine.options;
  // An empty string means success; a bad file ends the run with 2 before the line is opened.
  if (const std::string bad = frgcat::sim::loadInputFiles(options); !bad.empty()) {
    std::fprintf(stderr, "frgcat-sim: %s\n", bad.c_str());
    return 2;
  }
  try {
    return run(options);
  } catch (const frgcat::RunTimeError& error) {
    // Unwinding has already destroyed the Simulator by now.
    std::fprintf(stderr, "frgcat-sim: %s\n", error.detail().c_str());
    return 1;
  }
}
