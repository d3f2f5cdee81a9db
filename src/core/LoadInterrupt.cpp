// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/LoadInterrupt.h"

#include <signal.h>

#include <csignal>

#include "core/StopRequest.h"

namespace frgcat {

namespace {
// Turns SIGINT into a flag that is polled; the handler does nothing else, as little is allowed
// inside a signal handler.
volatile std::sig_atomic_t gInterrupted = 0;
void onInterrupt(int) { gInterrupted = 1; }
}  // namespace

void catchInterruptBetweenChannels() {
  // Cleared before the handler is installed, so an interrupt arriving right afterwards is not
  // lost.
  gInterrupted = 0;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
}

bool interruptAsked() { return gInterrupted != 0; }

int stopOrInterruptSignal() {
  if (const int signal = processStopRequest().signal(); signal != 0) return signal;
  return interruptAsked() ? SIGINT : 0;
}

}  // namespace frgcat
