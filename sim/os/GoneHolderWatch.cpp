// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/os/GoneHolderWatch.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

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

// Who holds a flock(2) on the file open at fd, from /proc/locks ("1: FLOCK
// ADVISORY WRITE PID 00:1e:4 0 EOF": the file system's device in hex and
// the inode). Pid 0, a holder that lives, when that cannot be read.
std::optional<pid_t> lockHolder(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return 0;
  char node[64];
  snprintf(node, sizeof node, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
           static_cast<unsigned long long>(info.st_ino));
  std::ifstream locks("/proc/locks");
  if (!locks) return 0;
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream words(line);
    const std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    // FLOCK, ADVISORY, WRITE, the pid, the node.
    const auto type = std::find(w.begin(), w.end(), "FLOCK");
    if (type == w.end() || w.end() - type < 5 || *(type + 4) != node) continue;
    return static_cast<pid_t>(std::strtol((type + 3)->c_str(), nullptr, 10));
  }
  return std::nullopt;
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
  const std::optional<pid_t> holder = lockHolder(slave_);
  if (holder && !exiting(*holder)) return;
  if (ioctl(slave_, TIOCNXCL) == 0) ended_();
}

}  // namespace frgcat::sim
