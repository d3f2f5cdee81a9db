// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TerminalHandback.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace frgcat {

namespace {

enum : int { kNotHeld = 0, kRaw = 1, kGivenBack = 2 };

volatile std::sig_atomic_t gState = kNotHeld;
volatile std::sig_atomic_t gRetaken = 0;
int gIn = -1;
int gOut = -1;
termios gSaved{};
termios gRaw{};

constexpr char kGiveBack[] = "\x1b[0m\x1b[?25h\x1b[0 q";
constexpr int kWriteWaitMs = 500;  // a stuck terminal must not hold up a stop or an exit

// SIGTTOU blocked: from the background, changing the settings or writing
// (with tostop) would otherwise stop the program instead of letting it end.
class TtouBlocked {
 public:
  TtouBlocked() {
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    sigprocmask(SIG_BLOCK, &block, &old_);
  }
  ~TtouBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  TtouBlocked(const TtouBlocked&) = delete;
  TtouBlocked& operator=(const TtouBlocked&) = delete;

 private:
  sigset_t old_{};
};

void writeBounded(const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(gOut, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;
    pollfd p{gOut, POLLOUT, 0};
    if (poll(&p, 1, kWriteWaitMs) <= 0) return;
  }
}

void setSettings(const termios& settings) {
  // TCSADRAIN: what was drawn last is shown before the settings change.
  while (tcsetattr(gIn, TCSADRAIN, &settings) != 0 && errno == EINTR) {
  }
}

void giveBack() {
  const TtouBlocked blocked;
  writeBounded(kGiveBack, sizeof kGiveBack - 1);
  setSettings(gSaved);
}

bool inForeground() { return tcgetpgrp(gIn) == getpgrp(); }

}  // namespace

void holdTerminal(int in, int out, const termios& saved, const termios& raw) {
  gState = kNotHeld;
  gIn = in;
  gOut = out;
  gSaved = saved;
  gRaw = raw;
  gRetaken = 0;
  gState = kRaw;
}

bool handBackTerminal() {
  const int errnoBefore = errno;
  const int state = gState;
  gState = kNotHeld;
  if (state == kRaw) giveBack();
  errno = errnoBefore;
  return state == kRaw;
}

void suspendTerminal() {
  const int errnoBefore = errno;
  if (gState == kRaw) {
    giveBack();
    gState = kGivenBack;
  }
  errno = errnoBefore;
}

void takeTerminalAgain() {
  const int errnoBefore = errno;
  // Stopped by SIGSTOP the terminal was never given back, but the shell may
  // have changed its settings meanwhile: raw mode is set again either way.
  if (gState != kNotHeld && inForeground()) {
    const TtouBlocked blocked;
    setSettings(gRaw);
    gState = kRaw;
    gRetaken = 1;
  }
  errno = errnoBefore;
}

bool takeRetaken() {
  if (gRetaken == 0) return false;
  gRetaken = 0;
  return true;
}

}  // namespace frgcat
