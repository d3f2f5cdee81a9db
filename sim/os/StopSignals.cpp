// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/os/StopSignals.h"

#include <errno.h>
#include <string.h>

#include <array>
#include <csignal>
#include <string>

#include "core/RunTimeError.h"

namespace frgcat::sim {

namespace {
// Keeps the first stop signal in a flag that a handler may write and stopSignal reads: SIGINT
// followed by SIGTERM still gives SIGINT. The caller installs the handlers once, then waits with
// the returned mask and checks the flag afterwards.
volatile std::sig_atomic_t gStopSignal = 0;

void onStop(int signal) {
  if (gStopSignal == 0) gStopSignal = signal;
}

constexpr std::array<int, 3> kStopSignals{SIGTERM, SIGINT, SIGHUP};

[[noreturn]] void fail(const char* what) {
  throw RunTimeError(err::kIllegalFunctionCall, std::string(what) + ": " + strerror(errno));
}
}  // namespace

sigset_t installStopSignals() {
  sigset_t block;
  sigemptyset(&block);
  for (int signal : kStopSignals) sigaddset(&block, signal);
  sigset_t waitMask;
  // Blocking comes before the handlers, so a signal arriving from here on stays pending until the
  // wait.
  if (sigprocmask(SIG_BLOCK, &block, &waitMask) != 0) fail("sigprocmask");
  for (int signal : kStopSignals) {
    // Needed when the process inherited the signal blocked: the wait would otherwise never let it
    // through.
    sigdelset(&waitMask, signal);
    struct sigaction action {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    if (sigaction(signal, &action, nullptr) != 0) fail("sigaction");
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // Writing to a closed pipe then fails with EPIPE instead of ending the process.
  if (sigaction(SIGPIPE, &ignore, nullptr) != 0) fail("sigaction");
  return waitMask;
}

int stopSignal() { return gStopSignal; }

}  // namespace frgcat::sim
