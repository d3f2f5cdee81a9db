// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/os/DevicePort.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "core/RunTimeError.h"
#include "sim/os/LineSettings.h"

namespace frgcat::sim {

namespace {
// How long a hang-up waits for bytes still in the driver: at 4800 bit/s a
// whole 16-byte FIFO and a little more, never a stuck line's forever.
constexpr int kDrainWaitMs = 500;
constexpr int kDrainStepMs = 5;

void pause(int ms) {
  const timespec step{0, static_cast<long>(ms) * 1'000'000};
  nanosleep(&step, nullptr);
}

// What the receiver runs the device at, made from what it had.
termios catLineFrom(termios found) {
  termios t = found;
  cfmakeraw(&t);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CRTSCTS);
  t.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, B4800);
  cfsetospeed(&t, B4800);
  return t;
}
}  // namespace

DevicePort::DevicePort(std::string path) : path_(std::move(path)) {
  const auto unavailable = [this](const std::string& reason) {
    if (settingsTaken_) tcsetattr(fd_, TCSANOW, &found_);
    settingsTaken_ = false;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    throw RunTimeError(err::kDeviceUnavailable, path_ + ": " + reason);
  };
  fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) unavailable(strerror(errno));
  if (isatty(fd_) == 0) unavailable("not a serial device");
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0)
    unavailable(errno == EWOULDBLOCK ? "held by another program" : strerror(errno));
  if (tcgetattr(fd_, &found_) != 0) unavailable(strerror(errno));
  const termios wanted = catLineFrom(found_);
  settingsTaken_ = true;
  if (tcsetattr(fd_, TCSANOW, &wanted) != 0) unavailable(strerror(errno));
  termios taken{};
  if (tcgetattr(fd_, &taken) != 0) unavailable(strerror(errno));
  if (!isCatLine(taken) || cfgetispeed(&taken) != B4800) unavailable("the device did not take 4800 8N2 raw");
  // Whatever waited in the driver from before is nothing the program sent.
  tcflush(fd_, TCIOFLUSH);
}

DevicePort::~DevicePort() { hangUp(); }

termios DevicePort::lineSettings() const {
  termios settings{};
  if (tcgetattr(fd_, &settings) != 0)
    throw RunTimeError(err::kDeviceIoError, path_ + ": tcgetattr: " + strerror(errno));
  return settings;
}

std::size_t DevicePort::readSome(std::uint8_t* buffer, std::size_t size) {
  return readWithoutWaiting(fd_, buffer, size, path_);
}

std::size_t DevicePort::writeSome(const std::uint8_t* data, std::size_t size) {
  return writeWithoutWaiting(fd_, data, size, path_);
}

void DevicePort::hangUp() {
  if (fd_ < 0) return;
  // Settings changed under bytes still in the FIFO would garble them.
  int pending = 0;
  for (int waited = 0; waited < kDrainWaitMs && ioctl(fd_, TIOCOUTQ, &pending) == 0 && pending > 0;
       waited += kDrainStepMs)
    pause(kDrainStepMs);
  if (settingsTaken_) tcsetattr(fd_, TCSANOW, &found_);
  settingsTaken_ = false;
  flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace frgcat::sim
