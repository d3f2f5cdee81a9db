// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Signals.h"

#include <signal.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "core/RunTimeError.h"
#include "core/StopRequest.h"
#include "core/TerminalHandback.h"

namespace frgcat {

namespace {
volatile std::sig_atomic_t gStopSignal = 0;
volatile std::sig_atomic_t gResized = 0;

constexpr std::array kStopSignals{
    SIGTERM,   SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGXCPU,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr std::array kFaultSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};

void onStop(int signal) {
  if (gStopSignal == 0) gStopSignal = signal;
}
void onResize(int) { gResized = 1; }

void install(int signal, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

void onSuspend(int) {
  const int errnoBefore = errno;
  suspendTerminal();
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  install(SIGTSTP, SIG_DFL);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);  // the process stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  install(SIGTSTP, onSuspend);
  // In an orphaned process group the stop is not made (no shell could bring
  // it back), and no SIGCONT comes: the terminal is taken again here.
  takeTerminalAgain();
  errno = errnoBefore;
}

void onContinue(int) { takeTerminalAgain(); }

// The default action ends the process once the handler is gone (SA_RESETHAND):
// raised again here, or the faulting instruction run again on return.
void onFault(int signal) {
  handBackTerminal();
  raise(signal);
}

class ProcessStopRequest final : public StopRequest {
 public:
  int signal() const override { return gStopSignal; }
};
}  // namespace

void installSignalHandlers() {
  for (const int signal : kStopSignals) install(signal, onStop);
  for (const int signal : kFaultSignals)
    install(signal, onFault, static_cast<int>(SA_RESETHAND | SA_NODEFER));  // sa_flags is an int
  install(SIGWINCH, onResize);
  install(SIGTSTP, onSuspend);
  install(SIGCONT, onContinue);
  signal(SIGPIPE, SIG_IGN);  // a vanished peer shows up as EPIPE instead
  signal(SIGXFSZ, SIG_IGN);  // a trace past the file size limit fails with EFBIG instead
}

int pollUnlessStopped(std::vector<pollfd>& fds, int timeoutMs) {
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal : kStopSignals) sigaddset(&stops, signal);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &stops, &before);
  if (gStopSignal != 0) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    throw StopRequested{gStopSignal};
  }
  const timespec limit{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1'000'000};
  const int ready = ::ppoll(fds.data(), fds.size(), timeoutMs < 0 ? nullptr : &limit, &before);
  const int pollErrno = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  throwIfStopRequested();
  errno = pollErrno;
  return ready;
}

void throwIfStopRequested() {
  if (gStopSignal != 0) throw StopRequested{gStopSignal};
}

int takeStopSignal() {
  const int signal = gStopSignal;
  gStopSignal = 0;
  return signal;
}

bool takeResize() {
  if (gResized == 0) return false;
  gResized = 0;
  return true;
}

StopRequest& processStopRequest() {
  static ProcessStopRequest request;
  return request;
}

}  // namespace frgcat
