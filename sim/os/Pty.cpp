// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/os/Pty.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "core/RunTimeError.h"

namespace frgcat::sim {

namespace {
// Opens a pseudo-terminal pair, makes it raw and moves bytes through the master side without
// waiting. The constructor either gets both descriptors or closes what it had and throws; hangUp
// ends the use of both. Since fail reads errno, it has to directly follow the call that failed.
[[noreturn]] void fail(int number, const char* what) {
  throw RunTimeError(number, std::string(what) + ": " + strerror(errno));
}

// The -1 makes a second close do nothing, so the destructor may follow an earlier hangUp.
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
    // The other status flags are kept; without O_NONBLOCK, readSome would block when nothing is
    // waiting.
    if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0)
      fail(err::kDeviceUnavailable, "fcntl O_NONBLOCK");
    // Keeps one slave descriptor open between client programs: on Linux, reading the master fails
    // with EIO once the last slave is closed.
    ownSlave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (ownSlave_ < 0) fail(err::kDeviceUnavailable, "open slave");
    termios raw{};
    if (tcgetattr(master_, &raw) != 0) fail(err::kDeviceUnavailable, "tcgetattr");
    cfmakeraw(&raw);
    if (tcsetattr(master_, TCSANOW, &raw) != 0) fail(err::kDeviceUnavailable, "tcsetattr");
  } catch (...) {
    // No destructor runs for an object whose constructor throws, so the descriptors are closed
    // here.
    hangUp();
    throw;
  }
}

Pty::~Pty() { hangUp(); }

termios Pty::lineSettings() const {
  termios settings{};
  // On Linux the master reports the slave's settings, so this shows what the client program has
  // set.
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
  closeQuietly(ownSlave_);
  closeQuietly(master_);
}

}  // namespace frgcat::sim
