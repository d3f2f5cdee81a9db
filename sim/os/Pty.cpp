// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/os/Pty.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "core/RunTimeError.h"

namespace frgcat::sim {

namespace {
[[noreturn]] void fail(int number, const char* what) {
  throw RunTimeError(number, std::string(what) + ": " + strerror(errno));
}

void closeQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}
}  // namespace

Pty::Pty() {
  try {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) fail(err::kDeviceUnavailable, "posix_openpt");
    if (grantpt(master_) != 0) fail(err::kDeviceUnavailable, "grantpt");
    if (unlockpt(master_) != 0) fail(err::kDeviceUnavailable, "unlockpt");
    const char* name = ptsname(master_);
    if (name == nullptr) fail(err::kDeviceUnavailable, "ptsname");
    slavePath_ = name;
    const int flags = fcntl(master_, F_GETFL);
    if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0)
      fail(err::kDeviceUnavailable, "fcntl O_NONBLOCK");
    ownSlave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (ownSlave_ < 0) fail(err::kDeviceUnavailable, "open slave");
    closeWatch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (closeWatch_ < 0) fail(err::kDeviceUnavailable, "inotify_init1");
    if (inotify_add_watch(closeWatch_, slavePath_.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0)
      fail(err::kDeviceUnavailable, "inotify_add_watch");
    termios raw{};
    if (tcgetattr(master_, &raw) != 0) fail(err::kDeviceUnavailable, "tcgetattr");
    cfmakeraw(&raw);
    if (tcsetattr(master_, TCSANOW, &raw) != 0) fail(err::kDeviceUnavailable, "tcsetattr");
  } catch (...) {
    hangUp();
    throw;
  }
}

Pty::~Pty() { hangUp(); }

termios Pty::lineSettings() const {
  termios settings{};
  if (tcgetattr(master_, &settings) != 0) fail(err::kDeviceIoError, "tcgetattr");
  return settings;
}

std::size_t Pty::readSome(std::uint8_t* buffer, std::size_t size) {
  return readWithoutWaiting(master_, buffer, size, "pty");
}

std::size_t Pty::writeSome(const std::uint8_t* data, std::size_t size) {
  return writeWithoutWaiting(master_, data, size, "pty");
}

void Pty::hangUp() {
  closeQuietly(closeWatch_);
  closeQuietly(ownSlave_);
  closeQuietly(master_);
  lookAgainAtNs_.reset();
}

namespace {
constexpr std::int64_t kLookAgainNs = 5'000'000;
constexpr int kLooks = 20;  // 100 ms in all
}  // namespace

bool Pty::endGoneHolder(std::int64_t nowNs) {
  if (closeWatch_ < 0) return false;
  char events[4096];
  bool closed = false;
  while (::read(closeWatch_, events, sizeof events) > 0) closed = true;
  if (closed) looksLeft_ = kLooks;
  lookAgainAtNs_.reset();
  int exclusive = 0;
  if (ioctl(ownSlave_, TIOCGEXCL, &exclusive) != 0 || exclusive == 0) return false;
  if (slaveLocked()) {
    if (looksLeft_-- > 0) lookAgainAtNs_ = nowNs + kLookAgainNs;
    return false;
  }
  return ioctl(ownSlave_, TIOCNXCL) == 0;
}

// Whether /proc/locks lists a flock(2) on the slave ("FLOCK ... 00:1e:4 ...",
// the file system's device in hex and the inode).
bool Pty::slaveLocked() const {
  struct stat info {};
  if (fstat(ownSlave_, &info) != 0) return true;
  char node[64];
  snprintf(node, sizeof node, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
           static_cast<unsigned long long>(info.st_ino));
  std::ifstream locks("/proc/locks");
  if (!locks) return true;  // cannot tell: leave the mode alone
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream words(line);
    std::string word;
    bool flock = false;
    while (words >> word) {
      if (word == "FLOCK") flock = true;
      if (flock && word == node) return true;
    }
  }
  return false;
}

}  // namespace frgcat::sim
