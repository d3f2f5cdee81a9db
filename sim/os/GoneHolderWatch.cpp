// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/os/GoneHolderWatch.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "core/LockHolder.h"
#include "core/RunTimeError.h"

namespace frgcat::sim {

namespace {

void closeQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Whether the process is on its way out (PF_EXITING in the flags of
// /proc/PID/stat, the seventh field after the command's parenthesis), or
// gone already.
bool exiting(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return true;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  for (int i = 0; i < 7; ++i)
    if (!(fields >> field)) return true;
  constexpr unsigned long kExiting = 0x4;
  return (std::strtoul(field.c_str(), nullptr, 10) & kExiting) != 0;
}

[[noreturn]] void fail(const std::string& what) {
  throw RunTimeError(err::kDeviceUnavailable, what + ": " + strerror(errno));
}

}  // namespace

GoneHolderWatch::GoneHolderWatch(const std::string& slavePath, std::function<void()> ended) : ended_(std::move(ended)) {
  try {
    slave_ = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0) fail("open slave");
    closes_ = inotify_init1(IN_CLOEXEC);
    if (closes_ < 0) fail("inotify_init1");
    if (inotify_add_watch(closes_, slavePath.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) fail("inotify_add_watch");
    if (pipe2(stop_, O_CLOEXEC) != 0) fail("pipe2");
    // Every signal stays with the receiver's loop, which waits for them.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    thread_ = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  } catch (...) {
    closeQuietly(stop_[0]);
    closeQuietly(stop_[1]);
    closeQuietly(closes_);
    closeQuietly(slave_);
    throw;
  }
}

GoneHolderWatch::~GoneHolderWatch() {
  closeQuietly(stop_[1]);  // the thread's end of file
  if (thread_.joinable()) thread_.join();
  closeQuietly(stop_[0]);
  closeQuietly(closes_);
  closeQuietly(slave_);
}

void GoneHolderWatch::run() {
  for (;;) {
    pollfd fds[2]{{closes_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    char events[4096];
    if (::read(closes_, events, sizeof events) <= 0) return;
    lookAtTheMode();
  }
}

void GoneHolderWatch::lookAtTheMode() {
  int exclusive = 0;
  if (ioctl(slave_, TIOCGEXCL, &exclusive) != 0 || exclusive == 0) return;
  // A holder that lives has only closed and opened again. The close of one
  // that is exiting comes just before its lock goes: its mode ends now.
  // A holder that cannot be looked up counts as one that lives.
  struct stat slave {};
  if (fstat(slave_, &slave) != 0) return;
  const std::optional<long> holder = lockHolder(slave);
  if (holder && !exiting(static_cast<pid_t>(*holder))) return;
  if (ioctl(slave_, TIOCNXCL) == 0) ended_();
}

}  // namespace frgcat::sim
