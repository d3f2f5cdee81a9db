#include "core/Signals.h"

#include <signal.h>

#include <csignal>

#include "core/RunTimeError.h"

namespace frgcat {

namespace {
volatile std::sig_atomic_t gStopSignal = 0;
volatile std::sig_atomic_t gResized = 0;

void onStop(int signal) {
  if (gStopSignal == 0) gStopSignal = signal;
}
void onResize(int) { gResized = 1; }

void install(int signal, void (*handler)(int)) {
  struct sigaction action{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signal, &action, nullptr);
}
}  // namespace

void installSignalHandlers() {
  install(SIGTERM, onStop);
  install(SIGHUP, onStop);
  install(SIGINT, onStop);
  install(SIGQUIT, onStop);
  install(SIGWINCH, onResize);
  signal(SIGPIPE, SIG_IGN);  // a vanished peer shows up as EPIPE instead
}

int stopSignal() { return gStopSignal; }

void throwIfStopRequested() {
  if (gStopSignal != 0) throw StopRequested{gStopSignal};
}

bool takeResize() {
  if (gResized == 0) return false;
  gResized = 0;
  return true;
}

}  // namespace frgcat
