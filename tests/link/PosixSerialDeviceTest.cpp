// SPDX-License-Identifier: GPL-3.0-or-later
// The real port code against a pseudo-terminal: the test holds the master
// side, the device opens the slave path as it would /dev/ttyS1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/RunTimeError.h"
#include "link/CatLink.h"
#include "link/PosixSerialDevice.h"
#include "receiver/ReceiverLine.h"
#include "support/TempDir.h"

namespace frgcat {
namespace {

using Bytes = std::vector<std::uint8_t>;
using std::chrono::steady_clock;

// Drives PosixSerialDevice, alone and under a CatLink, and checks from the master side what it
// does to the terminal's settings, bytes, lock and errors. PseudoTerminal owns the master and one
// spare slave descriptor; the fixture gives its slave path to a device that each test opens for
// itself. Bytes pass through send() and receive(), and closeMaster() plays the part of a port that
// goes away. A constructor that stops half way leaves ready() false, and SetUp() then fails the
// test before its body runs.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name == nullptr) return;
    slavePath_ = name;
    termios raw{};
    if (tcgetattr(master_, &raw) != 0) return;
    // Without raw mode the terminal would echo input back to the master and translate or act on
    // some bytes, such as carriage returns and control characters.
    cfmakeraw(&raw);
    if (tcsetattr(master_, TCSANOW, &raw) != 0) return;
    // Without one open slave a master read fails with EIO between our opens.
    keeper_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
  }
  ~PseudoTerminal() {
    if (keeper_ >= 0) ::close(keeper_);
    closeMaster();
  }
  bool ready() const { return master_ >= 0 && keeper_ >= 0 && !slavePath_.empty(); }
  int master() const { return master_; }
  const std::string& slavePath() const { return slavePath_; }
  // Hangs up the slave side. The -1 makes the destructor's later call do nothing after a test has
  // closed the master itself; closing the old number twice could hit an unrelated descriptor.
  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  // A short write counts as a failure. ASSERT_EQ leaves send() but not the test that called it,
  // which goes on with the failure recorded.
  void send(const Bytes& bytes) const {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the master receives within timeoutMs, stopping early at count bytes.
  Bytes receive(std::size_t count, int timeoutMs = 1000) const {
    Bytes got;
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < count && steady_clock::now() < deadline) {
      pollfd p{master_, POLLIN, 0};
      // Waiting in slices of 20 ms brings the loop back to the deadline check even when nothing
      // arrives.
      if (poll(&p, 1, 20) <= 0) continue;
      std::uint8_t buffer[512];
      // A read may bring more than count bytes, and they are all kept, so a comparison with the
      // expected bytes also catches extra ones.
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) got.insert(got.end(), buffer, buffer + n);
    }
    return got;
  }

 private:
  int master_ = -1;
  int keeper_ = -1;
  std::string slavePath_;
};

class PosixSerialDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty.ready()) << "no pseudo-terminal"; }

  // Everything the device receives within timeoutMs, stopping at count bytes.
  std::vector<ReceivedByte> receiveFromDevice(std::size_t count, int timeoutMs = 1000) {
    // The loop relies on receive() adding to got, since the size of got decides when it stops.
    std::vector<ReceivedByte> got;
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < count && steady_clock::now() < deadline) {
      device.waitReadable(20);
      device.receive(got);
    }
    return got;
  }

  // The order matters: device is built from pty's path and from trace, so both must come before
  // it, and it is destroyed ahead of them.
  PseudoTerminal pty;
  Trace trace;
  PosixSerialDevice device{pty.slavePath(), trace, line::kLineSettings};
};

Bytes everyByteValue() {
  Bytes all;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (int value = 0; value < 256; ++value) all.push_back(static_cast<std::uint8_t>(value));
  return all;
}

TEST_F(PosixSerialDeviceTest, TakesTheLineSettings) {
  device.open();
  termios taken{};
  ASSERT_EQ(tcgetattr(pty.master(), &taken), 0);  // the slave's settings, seen through the master
  EXPECT_EQ(cfgetispeed(&taken), static_cast<speed_t>(B4800));
  EXPECT_EQ(cfgetospeed(&taken), static_cast<speed_t>(B4800));
  EXPECT_EQ(taken.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_NE(taken.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(taken.c_cflag & (PARENB | CRTSCTS), 0u);
  EXPECT_NE(taken.c_cflag & (CLOCAL | CREAD), 0u);
  EXPECT_EQ(taken.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(taken.c_oflag & OPOST, 0u);
  EXPECT_EQ(taken.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP | IGNPAR | BRKINT), 0u);
  // PARMRK has the terminal mark a byte received with an error by 0xFF 0x00 in front of it; to
  // keep that apart, a genuine 0xFF arrives doubled.
  EXPECT_NE(taken.c_iflag & PARMRK, 0u);
  // With VMIN and VTIME both 0 a read returns at once, even with no bytes, so any waiting has to
  // happen before it.
  EXPECT_EQ(taken.c_cc[VMIN], 0);
  EXPECT_EQ(taken.c_cc[VTIME], 0);
}

// The port takes the figures it is handed, not the receiver's built in; ones
// termios cannot spell leave it closed.
TEST_F(PosixSerialDeviceTest, TakesOtherLineSettingsAndRefusesUnknownOnes) {
  LineSettings other = line::kLineSettings;
  other.bitsPerSecond = 9600;
  other.stopBits = 1;
  {
    PosixSerialDevice device9600{pty.slavePath(), trace, other};
    device9600.open();
    termios taken{};
    ASSERT_EQ(tcgetattr(pty.master(), &taken), 0);
    EXPECT_EQ(cfgetospeed(&taken), static_cast<speed_t>(B9600));
    EXPECT_EQ(taken.c_cflag & CSTOPB, 0u);
  }
  // termios names speeds by constants and has none for 4711, so the open must fail; the 8N1 in the
  // message shows the single stop bit set above.
  other.bitsPerSecond = 4711;
  PosixSerialDevice unknown{pty.slavePath(), trace, other};
  try {
    unknown.open();
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kDeviceUnavailable);
    EXPECT_EQ(error.detail(), pty.slavePath() + ": no such line settings: 4711 8N1 raw");
  }
  EXPECT_FALSE(unknown.isOpen());
}

// Each parity in the line's name (a pty takes no parity, so the name is
// seen in the refusal of a speed termios cannot spell) and its bit.
TEST_F(PosixSerialDeviceTest, NamesEachParity) {
  // Bits on the wire for one byte: 1 start, 8 data and 2 stop make 11, and a parity bit makes 12.
  struct Case {
    Parity parity;
    const char* text;
    int bitsPerByte;
  };
  const Case cases[] = {
      {Parity::None, "4711 8N2 raw", 11},
      {Parity::Even, "4711 8E2 raw", 12},
      {Parity::Odd, "4711 8O2 raw", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LineSettings other = line::kLineSettings;
    other.parity = c.parity;
    other.bitsPerSecond = 4711;
    EXPECT_EQ(other.bitsPerByte(), c.bitsPerByte);
    PosixSerialDevice unknown{pty.slavePath(), trace, other};
    try {
      unknown.open();
      ADD_FAILURE() << "no error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.detail(), pty.slavePath() + ": no such line settings: " + c.text);
    }
  }
}

TEST_F(PosixSerialDeviceTest, ClosingGivesThePortItsOwnSettingsBack) {
  termios before{};
  ASSERT_EQ(tcgetattr(pty.master(), &before), 0);
  // Line editing, echo and 9600 all differ from what the device sets, so settings that were not
  // given back would show.
  before.c_lflag |= ICANON | ECHO;  // as a login or another terminal program might leave it
  ASSERT_EQ(cfsetspeed(&before, B9600), 0);
  ASSERT_EQ(tcsetattr(pty.master(), TCSANOW, &before), 0);
  // Read back again, so that the comparison below is with what the terminal really took, not with
  // what was asked for.
  ASSERT_EQ(tcgetattr(pty.master(), &before), 0);

  {
    PosixSerialDevice own{pty.slavePath(), trace, line::kLineSettings};
    own.open();
    own.close();
    own.open();  // the settings found are those before the first open, not ours
    own.close();
    termios between{};
    ASSERT_EQ(tcgetattr(pty.master(), &between), 0);
    EXPECT_EQ(cfgetospeed(&between), static_cast<speed_t>(B4800));  // kept while the program runs
  }
  // The end of the block destroyed the device, and that is what restored the settings: after
  // close() the speed was still 4800, here it is 9600 again.
  termios after{};
  ASSERT_EQ(tcgetattr(pty.master(), &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B9600));
  EXPECT_EQ(0, std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc));
}

TEST_F(PosixSerialDeviceTest, EveryByteValuePassesBothWays) {
  device.open();
  const Bytes all = everyByteValue();
  // write() may take fewer bytes than it is offered, so each round goes on from the count already
  // taken.
  std::size_t sent = 0;
  while (sent < all.size()) sent += device.write(all.data() + sent, all.size() - sent);
  EXPECT_EQ(pty.receive(all.size()), all);

  // This includes 0xFF, which PARMRK doubles on the way in: the device must turn the pair back
  // into one value, without a line error, for 256 bytes to come out.
  pty.send(all);
  const std::vector<ReceivedByte> got = receiveFromDevice(all.size());
  Bytes values;
  for (const ReceivedByte& byte : got) {
    values.push_back(byte.value);
    EXPECT_FALSE(byte.lineError) << int(byte.value);
  }
  EXPECT_EQ(values, all);
}

TEST_F(PosixSerialDeviceTest, APseudoTerminalCountsItsModemLinesRaised) {
  device.open();
  // A pseudo-terminal has no modem wires to ask about; if they counted as down, a wait for one of
  // them to rise could only run out.
  const ModemLines lines = device.modemLines();
  EXPECT_TRUE(lines.cts);
  EXPECT_TRUE(lines.dsr);
  EXPECT_TRUE(lines.dcd);
}

TEST_F(PosixSerialDeviceTest, InputFromBeforeAnOpenIsGone) {
  device.open();
  pty.send({0x01, 0x02, 0x03});
  // Gives the three bytes time to reach the slave's input queue, which the spare slave descriptor
  // keeps alive across the close.
  usleep(50 * 1000);
  device.close();
  EXPECT_FALSE(device.isOpen());
  device.open();
  pty.send({0x04});
  // Asking for two bytes when one is expected uses up the whole 300 ms, so a leftover 0x01 to 0x03
  // would be seen.
  const std::vector<ReceivedByte> got = receiveFromDevice(2, 300);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].value, 0x04);
}

TEST_F(PosixSerialDeviceTest, OutputNotYetReadByTheOtherSideSurvivesAReopen) {
  device.open();
  // The counterpart of the test above: a reopen drops old input, but flushing the output queue as
  // well would lose these five bytes.
  const Bytes frame = {0x00, 0x00, 0x42, 0x01, 0x0A};
  ASSERT_EQ(device.write(frame.data(), frame.size()), frame.size());
  device.close();
  device.open();  // the next command opens before the receiver has read
  EXPECT_EQ(pty.receive(frame.size()), frame);
}

TEST_F(PosixSerialDeviceTest, AHangUpRaises57PromptlyInsteadOfSpinning) {
  device.open();
  pty.closeMaster();
  const auto start = steady_clock::now();
  // A hang-up has to count as readable, so that the caller goes on to receive() and gets the error
  // there instead of waiting out the 5000 ms.
  EXPECT_TRUE(device.waitReadable(5000));
  EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(500));
  std::vector<ReceivedByte> got;
  try {
    device.receive(got);
    FAIL() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kDeviceIoError);
    // Just the path in front is checked, as the rest of the text is left open here.
    EXPECT_EQ(error.detail().rfind(pty.slavePath() + ": ", 0), 0u) << error.detail();
  }
}

TEST_F(PosixSerialDeviceTest, ALinkOverTheHungUpPortReportsIt) {
  SteadyClock clock;
  CatLink link(device, clock, trace, line::kLineSettings);
  link.openLink();
  pty.closeMaster();
  const auto start = steady_clock::now();
  try {
    link.readByte();
    FAIL() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kDeviceIoError);
  }
  EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(500));
  // Closing must still work after the error: an exception from here would fail the test.
  link.closeLink();
  EXPECT_FALSE(device.isOpen());
}

TEST_F(PosixSerialDeviceTest, EndLineOverTheLinkIsOneCarriageReturn) {
  SteadyClock clock;
  CatLink link(device, clock, trace, line::kLineSettings);
  link.openLink();
  link.endLine();
  const std::uint8_t frame[] = {0x00, 0x0A, 0x1A, 0xFF};
  link.sendBytes(frame);
  link.closeLink();
  // Ten bytes are asked for and five expected, so the wait lasts the full 300 ms and a line feed
  // added after 0x0D or 0x0A would show. The bytes are read after closeLink(), so they must also
  // survive the close.
  EXPECT_EQ(pty.receive(10, 300), (Bytes{0x0D, 0x00, 0x0A, 0x1A, 0xFF}));
}

TEST_F(PosixSerialDeviceTest, ALinkReadsWhatTheOtherSideSends) {
  SteadyClock clock;
  CatLink link(device, clock, trace, line::kLineSettings);
  link.openLink();
  // Values a terminal in text mode would alter: 0x0D could turn into 0x0A, and 0x1A is the usual
  // suspend character.
  pty.send({0xFF, 0x00, 0x1A, 0x0D});
  EXPECT_EQ(link.readByte(), 0xFF);
  EXPECT_EQ(link.readByte(), 0x00);
  EXPECT_EQ(link.readByte(), 0x1A);
  EXPECT_EQ(link.readByte(), 0x0D);
}

TEST_F(PosixSerialDeviceTest, APortHeldByAnotherProgramIsUnavailable) {
  // An flock belongs to the open file description, so this separate open conflicts with the
  // device's own although both are in one process.
  const int other = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  try {
    device.open();
    FAIL() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kDeviceUnavailable);
    // The lock is this test's own, so the holder is known by name.
    EXPECT_EQ(error.detail(), pty.slavePath() + ": held by link_tests (pid " + std::to_string(getpid()) + ")");
  }
  EXPECT_FALSE(device.isOpen());
  ::close(other);
  // The same device object must be usable after a refused open, once closing the other descriptor
  // has released the lock.
  device.open();  // free again
  EXPECT_TRUE(device.isOpen());
}

TEST(PosixSerialDevicePaths, WhatIsNotASerialPortIsUnavailable) {
  const testing::TempDir made{"frgcat-link"};
  const std::string dir = made.path();
  const std::string file = std::string(dir) + "/plain";
  std::ofstream(file) << "not a port\n";
  // A directory, a regular file, a path that does not exist and a character device that is no
  // terminal.
  const std::string cases[] = {dir, file, std::string(dir) + "/missing", "/dev/null"};
  Trace trace;
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    PosixSerialDevice device(path, trace, line::kLineSettings);
    try {
      device.open();
      ADD_FAILURE() << "no error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), err::kDeviceUnavailable);
      EXPECT_EQ(error.detail().rfind(path + ": ", 0), 0u) << error.detail();
      // The 2 stands for the colon and blank after the path, so some reason must follow them.
      EXPECT_GT(error.detail().size(), path.size() + 2);
    }
    EXPECT_FALSE(device.isOpen());
  }
  // The file goes first, because rmdir() removes empty directories only.
  std::remove(file.c_str());
  rmdir(dir.c_str());
}

}  // namespace
}  // namespace frgcat
