// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/Trace.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace frgcat {

namespace {
double monotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// "2026-12-24T17:40:50.123Z": the wall clock in UTC, to line a run up with other logs.
std::string wallClockNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm utc{};
  gmtime_r(&ts.tv_sec, &utc);
  char seconds[32];
  std::strftime(seconds, sizeof seconds, "%Y-%m-%dT%H:%M:%S", &utc);
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>(ts.tv_nsec / 1000000) % 1000);
  return std::string(seconds) + millis;
}
}  // namespace

Trace::Trace(const std::string& path) : path_(path) {
  // O_NONBLOCK: a FIFO with no reader refuses the open at once (ENXIO)
  // instead of holding the program on a blank screen.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) {
    openError_ = std::strerror(errno);
    return;
  }
  struct stat info {};
  if (fstat(fd, &info) == 0) {
    pipeLike_ = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
    regularFile_ = S_ISREG(info.st_mode);
  }
  fd_ = fd;
  const std::string wallClock = wallClockNow();
  startSeconds_ = monotonicSeconds();
  // Every stamp of this run counts from here: with the start on CLOCK_MONOTONIC
  // it lines up with other programs' logs of that clock.
  char monotonic[48];
  std::snprintf(monotonic, sizeof monotonic, "%.6f", startSeconds_);
  event("trace started, pid " + std::to_string(getpid()) + ", at " + wallClock + ", monotonic " + monotonic);
}

Trace::~Trace() {
  if (fd_ >= 0) ::close(fd_);
}

std::string Trace::problem() const {
  if (!openError_.empty()) return "frgcat: trace " + path_ + ": " + openError_ + " (trace off)";
  if (lost_ == 0) return {};
  const std::string why = firstErrno_ != 0 ? std::strerror(firstErrno_) : "line too long for a pipe";
  return "frgcat: trace " + path_ + ": " + std::to_string(lost_) + (lost_ == 1 ? " line" : " lines") +
         " not written (" + why + ")";
}

void Trace::event(std::string_view text) {
  if (fd_ < 0) return;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[%9.3f] ", monotonicSeconds() - startSeconds_);
  std::string line(stamp);
  line.reserve(line.size() + text.size() + 1);
  line += text;
  line += '\n';
  writeLine(line);
}

void Trace::writeLine(const std::string& line) {
  auto lose = [this](int number) {
    if (lost_++ == 0) firstErrno_ = number;
  };
  if (pipeLike_ && line.size() > PIPE_BUF) return lose(0);  // could be cut by a reader's pace
  ssize_t n;
  do {
    n = ::write(fd_, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(line.size())) return;
  if (n < 0) return lose(errno);
  // Cut short: the rest once more, which either completes the line or says
  // why not (a full disk, a file size limit).
  const ssize_t rest = ::write(fd_, line.data() + n, line.size() - static_cast<std::size_t>(n));
  if (rest == static_cast<ssize_t>(line.size()) - n) return;
  const int number = rest < 0 ? errno : ENOSPC;
  if (rest > 0) n += rest;
  // The file gets back its length from before, or, where it cannot, the line
  // at least its end.
  if (regularFile_) {
    const off_t end = lseek(fd_, 0, SEEK_END);
    if (end >= n && ftruncate(fd_, end - n) == 0) return lose(number);
  }
  const char lineEnd = '\n';
  [[maybe_unused]] const ssize_t ended = ::write(fd_, &lineEnd, 1);
  lose(number);
}

void Trace::bytes(std::string_view direction, const std::uint8_t* data, std::size_t size) {
  if (fd_ < 0 || size == 0) return;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line(direction);
  line.reserve(direction.size() + 3 * size);
  for (std::size_t i = 0; i < size; ++i) {
    line += ' ';
    line += kHex[data[i] >> 4];
    line += kHex[data[i] & 0x0F];
  }
  event(line);
}

}  // namespace frgcat
