// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/PosixTerminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/RunTimeError.h"
#include "core/Signals.h"
#include "core/TerminalHandback.h"

namespace frgcat {

namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;

std::string errnoText(const char* call) { return std::string("terminal: ") + call + ": " + std::strerror(errno); }

termios rawSettings(const termios& original) {
  termios raw = original;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;  // reads never block: poll() does the waiting
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         (a.c_cflag & (CSIZE | PARENB)) == (b.c_cflag & (CSIZE | PARENB)) && a.c_cc[VMIN] == b.c_cc[VMIN] &&
         a.c_cc[VTIME] == b.c_cc[VTIME];
}

[[noreturn]] void terminalGone() { throw StopRequested{SIGHUP}; }

}  // namespace

PosixTerminal::PosixTerminal() {
  if (tcgetattr(kIn, &saved_) != 0) throw RunTimeError(err::kDeviceIoError, errnoText("tcgetattr"));
  const termios raw = rawSettings(saved_);
  // TCSADRAIN, not TCSAFLUSH: keys typed ahead stay in the buffer.
  if (tcsetattr(kIn, TCSADRAIN, &raw) != 0) throw RunTimeError(err::kDeviceIoError, errnoText("tcsetattr"));
  raw_ = true;
  holdTerminal(kIn, kOut, saved_, raw);
  termios applied{};
  if (tcgetattr(kIn, &applied) != 0 || !sameModes(applied, raw)) {
    const std::string detail = "terminal: raw mode was not taken";
    restore();
    throw RunTimeError(err::kDeviceIoError, detail);
  }
  try {
    writeAll("\x1b[?25l", -1);
  } catch (...) {
    restore();
    throw;
  }
}

PosixTerminal::~PosixTerminal() { restore(); }

std::optional<WindowSize> PosixTerminal::windowSize() {
  winsize size{};
  if (ioctl(kOut, TIOCGWINSZ, &size) != 0) return std::nullopt;
  if (size.ws_col == 0 && size.ws_row == 0) return std::nullopt;
  return WindowSize{size.ws_col, size.ws_row};
}

void PosixTerminal::write(std::string_view bytes) { writeAll(bytes, -1); }

void PosixTerminal::writeAll(std::string_view bytes, int timeoutMs) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(kOut, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) {
      throwIfStopRequested();
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) terminalGone();  // EIO, EPIPE and the like
    pollfd p{kOut, POLLOUT, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) {
      throwIfStopRequested();
      continue;
    }
    if (ready <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) terminalGone();
  }
}

bool PosixTerminal::inputWaiting() {
  pollfd p{kIn, POLLIN, 0};
  return poll(&p, 1, 0) > 0;  // a hang-up counts too: the read that follows reports it
}

bool PosixTerminal::read(std::string& out, int timeoutMs) { return readWatching(out, timeoutMs, {}); }

bool PosixTerminal::readWatching(std::string& out, int timeoutMs, std::span<pollfd> extra) {
  std::vector<pollfd> fds;
  fds.reserve(1 + extra.size());
  fds.push_back({kIn, POLLIN, 0});
  fds.insert(fds.end(), extra.begin(), extra.end());
  const int ready = poll(fds.data(), fds.size(), timeoutMs);
  for (std::size_t i = 0; i < extra.size(); ++i) extra[i].revents = ready > 0 ? fds[i + 1].revents : 0;
  const pollfd p = fds.front();
  if (ready < 0) {
    if (errno == EINTR) return false;  // the caller looks at the stop flag
    terminalGone();
  }
  if (ready == 0 || p.revents == 0) return false;
  if ((p.revents & POLLIN) != 0) {
    char buffer[256];
    const ssize_t n = ::read(kIn, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    terminalGone();  // 0 after POLLIN, or EIO: the terminal has hung up
  }
  if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) terminalGone();
  return false;
}

void PosixTerminal::suspend() { ::kill(0, SIGTSTP); }

bool PosixTerminal::takeResize() {
  const bool resized = frgcat::takeResize();
  const bool retaken = takeRetaken();  // back from a stop: the shell drew over the screen
  return resized || retaken;
}

void PosixTerminal::restore() {
  if (!raw_) return;
  raw_ = false;
  // No stop or continue in between: each would hand the terminal over too.
  sigset_t jobControl;
  sigset_t before;
  sigemptyset(&jobControl);
  sigaddset(&jobControl, SIGTSTP);
  sigaddset(&jobControl, SIGCONT);
  sigprocmask(SIG_BLOCK, &jobControl, &before);
  // Given back already when stopped and never taken again (still in the
  // background): the shell owns the settings now.
  handBackTerminal();
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace frgcat
