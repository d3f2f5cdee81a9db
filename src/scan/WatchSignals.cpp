// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/WatchSignals.h"

#include <signal.h>

#include <csignal>

#include "core/StopRequest.h"

namespace frgcat {

namespace {

// Signal handlers here do no more than set flags, which the watch polls from ordinary code through
// the functions below. Reading an end signal leaves it in place, while the reopen and plot
// requests are cleared when taken.
volatile std::sig_atomic_t gEnd = 0;
volatile std::sig_atomic_t gReopen = 0;
volatile std::sig_atomic_t gPlot = 0;

void onEnd(int signal) {
  // The first end signal is kept, so SIGINT after SIGTERM still reports SIGTERM.
  if (gEnd == 0) gEnd = signal;
}
void onReopen(int) { gReopen = 1; }
void onPlot(int) { gPlot = 1; }

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void catchWatchSignals() {
  // Cleared before the handlers go in, so that a signal arriving during installation isn't wiped.
  gEnd = 0;
  gReopen = 0;
  gPlot = 0;
  install(SIGTERM, onEnd);
  install(SIGINT, onEnd);
  install(SIGHUP, onReopen);
  install(SIGUSR1, onPlot);
}

int watchEndSignal() { return gEnd; }

bool takeReopenAsked() {
  const bool asked = gReopen != 0;
  gReopen = 0;
  return asked;
}

bool takePlotAsked() {
  const bool asked = gPlot != 0;
  gPlot = 0;
  return asked;
}

int watchStopSignal() {
  if (const int signal = processStopRequest().signal(); signal != 0) return signal;
  return watchEndSignal();
}

}  // namespace frgcat
