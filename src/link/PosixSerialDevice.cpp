// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PosixSerialDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/serial.h>
#endif

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "core/RunTimeError.h"
#include "link/PortHolder.h"

namespace frgcat {

namespace {

// The line's settings as termios spells them.
struct Framing {
  speed_t speed;
  tcflag_t size;
  Parity parity;
  bool twoStopBits;
};

// The parity as the short form of a line spells it (the N of 8N1) and as a check names it.
char parityLetter(Parity parity) {
  switch (parity) {
    case Parity::None: return 'N';
    case Parity::Even: return 'E';
    case Parity::Odd: return 'O';
  }
  return 'N';
}

std::string parityName(Parity parity) {
  switch (parity) {
    case Parity::None: return "no parity";
    case Parity::Even: return "even parity";
    case Parity::Odd: return "odd parity";
  }
  return "no parity";
}

// PARENB and PARODD as the parity asks.
tcflag_t parityFlags(Parity parity) {
  switch (parity) {
    case Parity::None: return 0;
    case Parity::Even: return PARENB;
    case Parity::Odd: return PARENB | PARODD;
  }
  return 0;
}

std::optional<speed_t> speedCode(int bitsPerSecond) {
  switch (bitsPerSecond) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    default: return std::nullopt;
  }
}

std::optional<tcflag_t> sizeCode(int dataBits) {
  switch (dataBits) {
    case 7: return CS7;
    case 8: return CS8;
    default: return std::nullopt;
  }
}

// The speed, the data bits, the parity's letter and the stop bits, then
// "raw", as the trace names the line.
std::string settingsText(const LineSettings& line) {
  return std::to_string(line.bitsPerSecond) + " " + std::to_string(line.dataBits) + parityLetter(line.parity) +
         std::to_string(line.stopBits) + " raw";
}

std::string systemError(int number) { return std::strerror(number); }

// The driver has no such control: a pseudo-terminal or a bare UART driver.
bool notSupported(int number) { return number == ENOTTY || number == EINVAL; }

void makeRaw(termios& t, const Framing& framing) {
  cfmakeraw(&t);
  // Framing errors and breaks must reach us marked, not dropped or turned
  // into a signal; a data byte FF then comes doubled.
  t.c_iflag &= ~static_cast<tcflag_t>(IGNPAR | ISTRIP | IGNBRK | BRKINT | IXON | IXOFF | IXANY | INLCR | IGNCR | ICRNL);
  t.c_iflag |= INPCK | PARMRK;
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CRTSCTS);
  t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
  t.c_cflag |= framing.size | CLOCAL | CREAD | HUPCL;
  if (framing.twoStopBits) t.c_cflag |= CSTOPB;
  if (framing.parity != Parity::None) {
    t.c_cflag &= ~static_cast<tcflag_t>(PARODD);
    t.c_cflag |= parityFlags(framing.parity);
  }
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, framing.speed);
  cfsetospeed(&t, framing.speed);
}

struct SettingCheck {
  std::string name;
  bool (*holds)(const termios&, const Framing&);
};

// What the driver must have taken; a port that silently keeps another speed
// or framing would talk garbage to the receiver.
std::vector<SettingCheck> settingChecks(const LineSettings& line) {
  const std::string speed = std::to_string(line.bitsPerSecond);
  return {
      {"input speed " + speed, [](const termios& t, const Framing& f) { return cfgetispeed(&t) == f.speed; }},
      {"output speed " + speed, [](const termios& t, const Framing& f) { return cfgetospeed(&t) == f.speed; }},
      {std::to_string(line.dataBits) + " data bits",
       [](const termios& t, const Framing& f) { return (t.c_cflag & CSIZE) == f.size; }},
      {std::to_string(line.stopBits) + " stop bits",
       [](const termios& t, const Framing& f) { return ((t.c_cflag & CSTOPB) != 0) == f.twoStopBits; }},
      {parityName(line.parity),
       [](const termios& t, const Framing& f) {
         if (f.parity == Parity::None) return (t.c_cflag & PARENB) == 0;
         return (t.c_cflag & (PARENB | PARODD)) == parityFlags(f.parity);
       }},
      {"no RTS/CTS flow control", [](const termios& t, const Framing&) { return (t.c_cflag & CRTSCTS) == 0; }},
      {"no canonical input", [](const termios& t, const Framing&) { return (t.c_lflag & ICANON) == 0; }},
      {"no echo", [](const termios& t, const Framing&) { return (t.c_lflag & ECHO) == 0; }},
      {"no output processing", [](const termios& t, const Framing&) { return (t.c_oflag & OPOST) == 0; }},
      {"no XON/XOFF", [](const termios& t, const Framing&) { return (t.c_iflag & IXON) == 0; }},
      {"VMIN 0", [](const termios& t, const Framing&) { return t.c_cc[VMIN] == 0; }},
      {"VTIME 0", [](const termios& t, const Framing&) { return t.c_cc[VTIME] == 0; }},
  };
}

// The controlling terminal (by any name, /dev/tty included) or the terminal
// of standard input, output or error.
bool isOwnTerminal(int fd, const struct stat& port) {
  pid_t session = 0;
  if (ioctl(fd, TIOCGSID, &session) == 0 && session == getsid(0)) return true;
  for (const int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat info {};
    if (fstat(own, &info) != 0 || !S_ISCHR(info.st_mode)) continue;
    if (info.st_rdev == port.st_rdev || (info.st_dev == port.st_dev && info.st_ino == port.st_ino)) return true;
  }
  return false;
}

// What an open's errno says of the cause, for the advice.
PortRefusal refusalOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV: return PortRefusal::Missing;
    case EACCES: return PortRefusal::Permission;
    case EPERM: return PortRefusal::DeviceRules;
    case EBUSY: return PortRefusal::Held;
    default: return PortRefusal::Other;
  }
}

std::string linesText(const ModemLines& lines) {
  auto state = [](bool up) { return up ? "up" : "down"; };
  return std::string("CTS ") + state(lines.cts) + " DSR " + state(lines.dsr) + " DCD " + state(lines.dcd);
}

}  // namespace

PosixSerialDevice::PosixSerialDevice(std::string path, Trace& trace, const LineSettings& line, std::string settingName)
    : path_(std::move(path)), settingName_(std::move(settingName)), trace_(trace), line_(line) {}

PosixSerialDevice::~PosixSerialDevice() {
  close();
  giveSettingsBack();
}

// Not at every close: the port is closed after every command, and the last
// frame may still be on its way to the receiver at the line's settings.
void PosixSerialDevice::giveSettingsBack() {
  if (!found_) return;
  const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;  // gone or taken meanwhile: nothing of ours is left on it
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && isatty(fd) != 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
    if (tcsetattr(fd, TCSANOW, &*found_) != 0)
      trace_.event("the port's own settings not given back: " + systemError(errno));
    // Opening raised DTR and RTS again, and settings without HUPCL keep them
    // up after this last close: the interface would stay powered and keyed.
    const int bits = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &bits);
    flock(fd, LOCK_UN);
  }
  ::close(fd);
  found_.reset();
}

void PosixSerialDevice::unavailable(const std::string& reason, PortRefusal refusal) {
  if (fd_ >= 0) {
    if (exclusive_) ioctl(fd_, TIOCNXCL);
    exclusive_ = false;
    ::close(fd_);
    fd_ = -1;
  }
  throw RunTimeError(err::kDeviceUnavailable, path_ + ": " + reason,
                     portAdvice(gatherPortFacts(path_, settingName_, refusal)));
}

void PosixSerialDevice::gone(const std::string& reason) {
  throw RunTimeError(err::kDeviceIoError, path_ + ": " + reason);
}

void PosixSerialDevice::open() {
  if (fd_ >= 0) return;
  fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    unavailable(error == EBUSY ? heldBy(path_) : systemError(error), refusalOf(error));
  }
  struct stat info {};
  if (fstat(fd_, &info) != 0) unavailable(systemError(errno));
  if (!S_ISCHR(info.st_mode) || isatty(fd_) == 0) unavailable("not a serial port", PortRefusal::NotSerial);
  // Frames written onto the operator's screen, keys read as the status block.
  if (isOwnTerminal(fd_, info)) unavailable("the program's own terminal");
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) unavailable(heldBy(path_), PortRefusal::Held);
    unavailable(systemError(error));
  }
  // Only once the lock is ours: exclusive mode set on a port another program
  // holds would outlast this attempt and refuse every later open but root's.
  if (ioctl(fd_, TIOCEXCL) != 0) unavailable(systemError(errno));
  exclusive_ = true;
  // A replugged adapter may come back as another node behind the same name:
  // the settings to give back are then the new node's own.
  if (found_ && info.st_rdev != foundDevice_) found_.reset();
  foundDevice_ = info.st_rdev;
  configure();
  // Input only: on a pseudo-terminal an output flush would throw away what the
  // other side has not read yet, such as the last frame before a reopen.
  if (tcflush(fd_, TCIFLUSH) != 0) unavailable(systemError(errno));
  decoder_.reset();
  trace_.event("open " + path_ + " " + settingsText(line_));
  raiseOutputLines();
  probeModemLines();
}

void PosixSerialDevice::configure() {
  termios wanted{};
  if (tcgetattr(fd_, &wanted) != 0) unavailable(systemError(errno));
  if (!found_) found_ = wanted;
  const std::optional<speed_t> speed = speedCode(line_.bitsPerSecond);
  const std::optional<tcflag_t> size = sizeCode(line_.dataBits);
  if (!speed || !size || (line_.stopBits != 1 && line_.stopBits != 2))
    unavailable("no such line settings: " + settingsText(line_));
  const Framing framing{*speed, *size, line_.parity, line_.stopBits == 2};
  makeRaw(wanted, framing);
  if (tcsetattr(fd_, TCSANOW, &wanted) != 0) unavailable(systemError(errno));
  termios taken{};
  if (tcgetattr(fd_, &taken) != 0) unavailable(systemError(errno));
  for (const SettingCheck& check : settingChecks(line_))
    if (!check.holds(taken, framing)) unavailable("the port did not take " + check.name);
}

void PosixSerialDevice::raiseOutputLines() {
  const int bits = TIOCM_DTR | TIOCM_RTS;
  if (ioctl(fd_, TIOCMBIS, &bits) == 0) {
    trace_.event("DTR RTS raised");
    return;
  }
  if (!notSupported(errno)) unavailable("raising DTR and RTS: " + systemError(errno));
  // A pseudo-terminal has no modem lines; the other side is always there.
  hasModemLines_ = false;
}

void PosixSerialDevice::probeModemLines() {
  linesTraced_ = false;
  if (hasModemLines_) {
    int bits = 0;
    if (ioctl(fd_, TIOCMGET, &bits) != 0) {
      if (!notSupported(errno)) unavailable("reading the modem lines: " + systemError(errno));
      hasModemLines_ = false;
    }
  }
  if (!hasModemLines_) trace_.event("no modem lines: CTS DSR DCD counted raised");
  modemLines();
  hasCounters_ = true;
  overrunCount_ = overrunTotal().value_or(0);  // only overruns from now on count
}

void PosixSerialDevice::close() {
  if (fd_ < 0) return;
  if (hasModemLines_) {
    const int bits = TIOCM_DTR | TIOCM_RTS;
    if (ioctl(fd_, TIOCMBIC, &bits) == 0) trace_.event("DTR RTS dropped");
  }
  // Bytes still in the driver here are the ones closing gave up on; thrown
  // away, they cannot hold the close up on a stuck line.
  int pending = 0;
  if (ioctl(fd_, TIOCOUTQ, &pending) == 0 && pending > 0 && tcflush(fd_, TCOFLUSH) == 0)
    trace_.event("close: " + std::to_string(pending) + " bytes in the driver discarded");
  ioctl(fd_, TIOCNXCL);  // so the next open, ours or another program's, is not refused
  exclusive_ = false;
  flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
  decoder_.reset();
  hasModemLines_ = true;
  trace_.event("close " + path_);
}

ModemLines PosixSerialDevice::modemLines() {
  ModemLines lines{true, true, true};
  if (fd_ >= 0 && hasModemLines_) {
    int bits = 0;
    if (ioctl(fd_, TIOCMGET, &bits) != 0) {
      if (!notSupported(errno)) gone("reading the modem lines: " + systemError(errno));
      hasModemLines_ = false;
    } else {
      lines = {(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0, (bits & TIOCM_CAR) != 0};
    }
  }
  traceLines(lines);
  return lines;
}

void PosixSerialDevice::traceLines(const ModemLines& lines) {
  const bool changed = lines.cts != lastLines_.cts || lines.dsr != lastLines_.dsr || lines.dcd != lastLines_.dcd;
  if (linesTraced_ && !changed) return;
  linesTraced_ = true;
  lastLines_ = lines;
  trace_.event(linesText(lines));
}

std::size_t PosixSerialDevice::write(const std::uint8_t* data, std::size_t size) {
  if (fd_ < 0 || size == 0) return 0;
  for (;;) {
    const ssize_t written = ::write(fd_, data, size);
    if (written >= 0) {
      trace_.bytes("tx", data, static_cast<std::size_t>(written));
      return static_cast<std::size_t>(written);
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    gone("write: " + systemError(errno));
  }
}

std::size_t PosixSerialDevice::outputPending() {
  if (fd_ < 0) return 0;
  int pending = 0;
  if (ioctl(fd_, TIOCOUTQ, &pending) != 0) {
    if (errno == EIO || errno == ENXIO || errno == ENODEV) gone("output queue: " + systemError(errno));
    return 0;
  }
  return pending > 0 ? static_cast<std::size_t>(pending) : 0;
}

bool PosixSerialDevice::inputReady() {
  for (;;) {
    pollfd probe{fd_, POLLIN, 0};
    const int ready = poll(&probe, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) gone("poll: " + systemError(errno));
    if ((probe.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) gone("hung up");
    return (probe.revents & POLLIN) != 0;
  }
}

bool PosixSerialDevice::receive(std::vector<ReceivedByte>& out) {
  if (fd_ < 0) return false;
  const std::size_t first = out.size();
  std::uint8_t buffer[512];
  // With VMIN and VTIME 0 a read of an idle tty gives 0 as well, so poll says
  // whether there is input, and a 0 after that means the port has gone.
  while (inputReady()) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      decoder_.feed(buffer, static_cast<std::size_t>(got), out);
      continue;
    }
    if (got == 0) gone("end of file");
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) break;
    gone("read: " + systemError(errno));
  }
  if (trace_.enabled() && out.size() > first) {
    std::vector<std::uint8_t> values;
    values.reserve(out.size() - first);
    for (std::size_t i = first; i < out.size(); ++i) {
      values.push_back(out[i].value);
      if (out[i].lineError) trace_.event("rx line error (framing or break)");
    }
    trace_.bytes("rx", values.data(), values.size());
  }
  return readOverrun();
}

std::optional<long> PosixSerialDevice::overrunTotal() {
#if defined(__linux__) && defined(TIOCGICOUNT)
  if (!hasCounters_) return std::nullopt;
  serial_icounter_struct counts{};
  if (ioctl(fd_, TIOCGICOUNT, &counts) != 0) {
    if (!notSupported(errno)) gone("error counters: " + systemError(errno));
    hasCounters_ = false;
    return std::nullopt;
  }
  return static_cast<long>(counts.overrun) + static_cast<long>(counts.buf_overrun);
#else
  return std::nullopt;
#endif
}

bool PosixSerialDevice::readOverrun() {
  const std::optional<long> total = overrunTotal();
  if (!total || *total == overrunCount_) return false;
  trace_.event("rx overrun: " + std::to_string(*total - overrunCount_) + " lost");
  overrunCount_ = *total;
  return true;
}

bool PosixSerialDevice::waitReadable(int timeoutMs) {
  if (fd_ < 0) return false;
  pollfd wait{fd_, POLLIN, 0};
  const int ready = poll(&wait, 1, timeoutMs < 0 ? 0 : timeoutMs);
  if (ready < 0) {
    if (errno == EINTR) return false;
    gone("poll: " + systemError(errno));
  }
  return ready > 0;
}

void PosixSerialDevice::waitWritable(int timeoutMs) {
  if (fd_ < 0) return;
  pollfd wait{fd_, POLLOUT, 0};
  if (poll(&wait, 1, timeoutMs < 0 ? 0 : timeoutMs) < 0 && errno != EINTR) gone("poll: " + systemError(errno));
}

}  // namespace frgcat
