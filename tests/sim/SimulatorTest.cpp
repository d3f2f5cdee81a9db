// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator on a real pseudo-terminal, driven from the port side the way
// frgcat drives it.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/RunTimeError.h"
#include "sim/MemoryPlan.h"
#include "sim/Simulator.h"
#include "support/TempDir.h"

namespace frgcat::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the simulator inside the test and talks to it through the terminal it offers, as a program
// would. PortSide opens the port path and writes frames, and runFor alternates between serving the
// simulator and reading the port in the same thread, so an answer comes only while a test keeps
// serving. Results are checked in the received bytes, the log and the state file, which lie in a
// temporary directory of the fixture. The simulator has to be built before the port is opened,
// because it supplies the path.
const Bytes StatusUpdate{0x00, 0x00, 0x00, 0x00, 0x10, 0x0D};

// The program's end of the line.
class PortSide {
 public:
  // O_NONBLOCK lets take() return at once when nothing has arrived; a blocking read would stop the
  // thread that also has to serve the simulator. O_NOCTTY keeps the terminal from becoming the
  // test's controlling terminal.
  PortSide(const std::string& path, speed_t speed) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // ADD_FAILURE is used because the ASSERT macros return from the function, which a constructor
    // doesn't allow.
    if (fd_ < 0) ADD_FAILURE() << "open " << path << ": " << strerror(errno);
    setSpeed(speed);
    // Discards whatever was queued in either direction before this opening, so a test starts with
    // its own bytes.
    tcflush(fd_, TCIOFLUSH);
  }
  ~PortSide() {
    if (fd_ >= 0) close(fd_);
  }
  // The destructor closes the descriptor, so a copy would close it a second time.
  PortSide(const PortSide&) = delete;
  PortSide& operator=(const PortSide&) = delete;

  // 8N2 raw at the speed.
  void setSpeed(speed_t speed) {
    termios t{};
    ASSERT_EQ(tcgetattr(fd_, &t), 0);
    cfmakeraw(&t);
    // CSIZE is a mask over the size bits and must be cleared before CS8 is set. CSTOPB asks for
    // the second stop bit, and CLOCAL ignores the modem control lines.
    t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8 | CSTOPB | CREAD | CLOCAL;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    ASSERT_EQ(tcsetattr(fd_, TCSANOW, &t), 0);
  }
  // The frame goes out in one write, and a short write counts as a failure. The assertion leaves
  // send() alone, not the test that called it.
  void send(const Bytes& bytes) { ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // What has arrived; sets hungUp() once the line is dead.
  Bytes take() {
    Bytes out(4096);
    const ssize_t n = read(fd_, out.data(), out.size());
    // End of file and EIO both mean that the other side is gone. With nothing to read yet, errno
    // is EAGAIN, the flag stays as it was and the result is empty.
    if (n == 0 || (n < 0 && errno == EIO)) hungUp_ = true;
    out.resize(n > 0 ? std::size_t(n) : 0);
    return out;
  }
  bool hungUp() const { return hungUp_; }

 private:
  int fd_ = -1;
  // Once set it stays set, so a test may ask after several reads.
  bool hungUp_ = false;
};

// Runs the simulator for up to ms, gathering what reaches the port, and
// stops early once `enough` bytes are there.
Bytes runFor(Simulator& sim, PortSide& port, int ms, std::size_t enough = SIZE_MAX) {
  Bytes received;
  const std::int64_t end = monotonicNs() + std::int64_t{ms} * 1'000'000;
  // Without `enough` the full time is served, which is how tests show that nothing more arrives.
  // With it, the result can still be longer than asked, since one read takes up to 4096 bytes, so
  // callers check the exact size.
  while (monotonicNs() < end && received.size() < enough) {
    sim.serviceOnce(2'000'000);
    const Bytes more = port.take();
    received.insert(received.end(), more.begin(), more.end());
  }
  return received;
}

// Reads the file afresh on each call. One that can't be opened gives an empty string.
std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// GoogleTest makes a new fixture object for each test, so tests don't see one another's files.
// Simulators built within one test do share the log and state paths.
class SimulatorOnPty : public ::testing::Test {
 protected:
  SimOptions options(bool fast = true) {
    SimOptions o;
    o.fast = fast;
    o.logPath = dir_.file("log");
    o.statePath = dir_.file("state");
    // 7050.00 kHz, unlike the command line's default of 14200.00, so the bytes E8 C1 0A in an
    // answer show that this setting was used.
    o.startFrequency = 705'000;
    return o;
  }
  std::string log() const { return contents(dir_.file("log")); }
  std::string state() const { return contents(dir_.file("state")); }

  frgcat::testing::TempDir dir_;
};

TEST_F(SimulatorOnPty, AnswersTheStatusFrameWith292Bytes) {
  Simulator sim(options());
  PortSide port(sim.portPath(), B4800);
  // Sends six bytes: a five-byte frame ending in the opcode 10, then a line end, 0D. The simulator
  // takes the frame, and the leftover byte must be dropped rather than start the next frame.
  port.send(StatusUpdate);
  const Bytes block = runFor(sim, port, 2000, 292);
  ASSERT_EQ(block.size(), 292u);
  // The frequency is a binary number, low byte first: E8 C1 0A is 0x0AC1E8, or 705'000.
  EXPECT_EQ(Bytes(block.begin() + 4, block.begin() + 8), (Bytes{0xE8, 0xC1, 0x0A, 0x01}));
  EXPECT_TRUE(runFor(sim, port, 150).empty()) << "nothing after the block";
  EXPECT_NE(log().find(" rx 00 00 00 00 10 status-update\n"), std::string::npos) << log();
  EXPECT_NE(log().find(" tx status-block 292 bytes\n"), std::string::npos) << log();
  EXPECT_NE(log().find(" dropped partial frame: 0D\n"), std::string::npos) << log();
}

// Whoever waits for the link to the port finds the state file, the control
// FIFO and the log's first line already there: the link comes last.
TEST_F(SimulatorOnPty, TheLinkToThePortComesAfterTheStateFileAndTheControlFifo) {
  // The watch is set up before the simulator exists, so the kernel queues the events of its
  // construction in order and they can be read afterwards. Being nonblocking, the read loop ends
  // when the queue is empty.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // A name can appear by being created in place or by a rename, so both kinds of event are
  // watched.
  ASSERT_GE(inotify_add_watch(watch, dir_.file("").c_str(), IN_MOVED_TO | IN_CREATE), 0);
  SimOptions o = options();
  o.linkPath = dir_.file("port");
  o.controlPath = dir_.file("control");
  { Simulator sim(o); }
  std::vector<std::string> names;
  // The buffer is read through inotify_event pointers and so needs that type's alignment.
  alignas(inotify_event) char buffer[8192];
  for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;)
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0) names.emplace_back(event->name);
      // Events vary in length: the name follows the header and takes `len` bytes, padding
      // included.
      at += sizeof(inotify_event) + event->len;
    }
  ::close(watch);
  const auto first = [&](const std::string& name) { return std::find(names.begin(), names.end(), name); };
  // This must hold before the comparisons below. A name not found gives end(), which is not less
  // than the position of "port", so a missing state file, FIFO or log fails as well.
  ASSERT_NE(first("port"), names.end());
  EXPECT_LT(first("state"), first("port"));
  EXPECT_LT(first("control"), first("port"));
  EXPECT_LT(first("log"), first("port"));
}

TEST_F(SimulatorOnPty, LogOnTheMonotonicClock) {
  SimOptions o = options();
  o.logMonotonic = true;
  const double before = double(monotonicNs()) / 1e9;
  Simulator sim(o);
  const double after = double(monotonicNs()) / 1e9;
  // std::stod reads the number at the start of the log and stops at the first character that isn't
  // part of it, which gives the stamp of the first line in seconds.
  const double stamp = std::stod(log());
  // The small allowance covers a stamp written with fewer digits than the clock reading has.
  EXPECT_GE(stamp, before - 1e-6) << log();
  EXPECT_LE(stamp, after) << log();
}

TEST_F(SimulatorOnPty, SilentUntilTheLineIs4800EightNoneTwo) {
  Simulator sim(options());
  PortSide port(sim.portPath(), B9600);
  port.send(StatusUpdate);
  EXPECT_TRUE(runFor(sim, port, 300).empty());
  EXPECT_NE(log().find(" waiting for 4800 8N2 raw\n"), std::string::npos) << log();

  // The line is changed on the port that is already open, so the simulator has to notice new
  // settings without a reopening.
  port.setSpeed(B4800);
  port.send(StatusUpdate);
  EXPECT_EQ(runFor(sim, port, 2000, 292).size(), 292u);
}

TEST_F(SimulatorOnPty, BlockTakesTheLineTimeAt4800) {
  Simulator sim(options(false));
  PortSide port(sim.portPath(), B4800);
  const std::int64_t start = monotonicNs();
  port.send(StatusUpdate);
  const Bytes block = runFor(sim, port, 3000, 292);
  const double seconds = double(monotonicNs() - start) / 1e9;
  ASSERT_EQ(block.size(), 292u);
  // With a start bit, eight data bits and two stop bits a byte takes 11 bits, so 292 bytes need
  // 292 * 11 / 4800, about 0.67 s. The lower bound sits just under that, and the upper one leaves
  // room for a busy machine.
  EXPECT_GT(seconds, 0.64);
  EXPECT_LT(seconds, 1.5);
}

TEST_F(SimulatorOnPty, TunesAcrossACloseAndReopenOfThePort) {
  Simulator sim(options());
  {
    PortSide port(sim.portPath(), B4800);
    // The frequency in a command is packed decimal, low pair first: 00 00 42 01 reads backwards as
    // 01 42 00 00, or 1'420'000.
    port.send({0x00, 0x00, 0x42, 0x01, 0x0A});
    // Serves the frame before the port is closed; no answer is expected.
    runFor(sim, port, 50);
  }
  EXPECT_NE(state().find("frequency 1420000\n"), std::string::npos) << state();
  EXPECT_NE(log().find(" rx 00 00 42 01 0A set-frequency\n"), std::string::npos) << log();
  EXPECT_NE(log().find(" frequency 1420000\n"), std::string::npos) << log();

  PortSide port(sim.portPath(), B4800);
  port.send(StatusUpdate);
  const Bytes block = runFor(sim, port, 2000, 292);
  ASSERT_EQ(block.size(), 292u);
  // In the block the same frequency is binary: 0x15AAE0 is 1'420'000.
  EXPECT_EQ(Bytes(block.begin() + 4, block.begin() + 7), (Bytes{0xE0, 0xAA, 0x15}));
}

// A program killed while it holds the port in exclusive mode: a real port's
// last close forgets the mode, and so does the simulator once the program's
// lock is gone, so that the next program is not refused (as all but root
// would be). While the holder lives, its closes of other descriptors change
// nothing.
TEST_F(SimulatorOnPty, TheExclusiveModeOfAProgramGoneEnds) {
  Simulator sim(options());
  // The child reports through `ready` that it holds the port, and the parent ends it by closing
  // `quit`.
  int ready[2], quit[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(quit), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    close(ready[0]);
    close(quit[1]);  // so that the parent's close is our end of file
    const int fd = open(sim.portPath().c_str(), O_RDWR | O_NOCTTY);
    // The lock belongs to this opening of the port and lasts until its last descriptor closes,
    // here when the process ends. The opening and closing on the next line therefore leaves the
    // lock in place.
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) _exit(1);
    close(open(sim.portPath().c_str(), O_RDWR | O_NOCTTY));  // root's second opening, refused to others
    char byte = 'r';
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    (void)read(quit[0], &byte, 1);
    // _exit also skips the destructors of the simulator and the temporary directory copied by
    // fork, which would otherwise clean up what the parent still uses.
    _exit(0);  // no TIOCNXCL, as after kill -9
  }
  // With the parent's copy of the write end closed, a child that dies early gives end of file on
  // the read below instead of blocking it forever.
  close(ready[1]);
  close(quit[0]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  const auto serve = [&](int ms) {
    const std::int64_t end = monotonicNs() + std::int64_t{ms} * 1'000'000;
    while (monotonicNs() < end && log().find("exclusive mode of a program gone ended") == std::string::npos)
      sim.serviceOnce(5'000'000);
  };
  // The holder is alive and has already closed its second descriptor, so nothing may be logged
  // about the mode in this time.
  serve(200);
  EXPECT_EQ(log().find("exclusive mode"), std::string::npos) << log();
  close(quit[1]);
  int status = 0;
  // After waitpid the child's descriptors are closed and its lock is gone, so the wait that
  // follows measures the simulator alone.
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  serve(2000);
  EXPECT_NE(log().find("exclusive mode of a program gone ended"), std::string::npos) << log();
  const int fd = open(sim.portPath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0) << strerror(errno);
  int exclusive = 1;
  // Opening succeeds for root even in exclusive mode, so the mode itself is asked for. The
  // variable starts at 1, so a call that fills in nothing can't pass for a cleared mode.
  EXPECT_EQ(ioctl(fd, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  close(fd);
  close(ready[0]);
}

TEST_F(SimulatorOnPty, ShortGarbageAndSilentAnswers) {
  struct Case {
    const char* name;
    // A lambda without captures converts to this plain function pointer.
    void (*tweak)(SimOptions&);
    std::size_t size;
  };
  const std::vector<Case> cases{
      {"short", [](SimOptions& o) { o.shortCount = 100; }, 100},
      {"garbage", [](SimOptions& o) { o.garbageAfterStatus = 16; }, 308},
      {"silent", [](SimOptions& o) { o.silent = true; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimOptions o = options();
    c.tweak(o);
    Simulator sim(o);
    PortSide port(sim.portPath(), B4800);
    port.send(StatusUpdate);
    // No byte count is given, so the whole 300 ms is served and surplus bytes would show in the
    // size. The garbage case expects 292 + 16 = 308.
    const Bytes answer = runFor(sim, port, 300);
    ASSERT_EQ(answer.size(), c.size);
    // Guards the iterator arithmetic, as begin() + 292 is valid only for an answer at least that
    // long.
    if (c.size > 292) {
      EXPECT_EQ(Bytes(answer.begin() + 292, answer.end()), Bytes(16, kGarbageByte));
    }
  }
}

TEST_F(SimulatorOnPty, HangsUpOnTheNthFrameWithoutAnswering) {
  SimOptions o = options();
  o.hangupAfter = 2;
  Simulator sim(o);
  PortSide port(sim.portPath(), B4800);
  // This frame gets no answer but counts towards the two. The status request is then the second:
  // it is logged as received, and the line drops before anything is sent.
  port.send({0x00, 0x00, 0x00, 0x00, 0x05});
  EXPECT_TRUE(runFor(sim, port, 50).empty());
  EXPECT_FALSE(port.hungUp());
  port.send(StatusUpdate);
  EXPECT_TRUE(runFor(sim, port, 200).empty());
  EXPECT_TRUE(port.hungUp());
  EXPECT_NE(log().find(" rx 00 00 00 00 10 status-update\n"), std::string::npos) << log();
  EXPECT_NE(log().find(" hang-up after 2 frames\n"), std::string::npos) << log();
  EXPECT_EQ(log().find(" tx "), std::string::npos) << log();
  // The simulator may stay a while after hanging up, so it is served for up to twice its linger
  // time before finished() is required.
  const std::int64_t end = monotonicNs() + 2 * Simulator::kHangupLingerNs;
  while (!sim.finished() && monotonicNs() < end) sim.serviceOnce(10'000'000);
  EXPECT_TRUE(sim.finished());
}

TEST_F(SimulatorOnPty, HangsUpPartWayThroughTheBlock) {
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "line speed");
    SimOptions o = options(fast);
    o.hangupMidBlock = 100;
    o.garbageAfterStatus = 16;  // a cut block is the last thing sent
    Simulator sim(o);
    PortSide port(sim.portPath(), B4800);
    port.send(StatusUpdate);
    // At line speed the block and the garbage, 308 bytes, would need about 0.71 s, so 800 ms is
    // long enough to show them if the cut failed. The 100 bytes expected take about 0.23 s.
    const Bytes answer = runFor(sim, port, 800);
    EXPECT_EQ(answer.size(), 100u);
    EXPECT_TRUE(port.hungUp());
    const std::string text = log();
    // Both rounds use the same log path, so the search runs from the end, and the checks below
    // look only past this line.
    const auto cut = text.rfind(" tx status-block 100 bytes\n");
    ASSERT_NE(cut, std::string::npos) << text;
    EXPECT_NE(text.find(" hang-up in the status block\n", cut), std::string::npos) << text;
    EXPECT_EQ(text.find(" tx garbage", cut), std::string::npos) << text;
  }
}

TEST_F(SimulatorOnPty, AnswersOperatingDataAndMeterFromItsState) {
  SimOptions o = options();
  o.meter = 0x80;
  o.memoryPlan.channels = {{9, {356'000, 3}}};  // 3560.00 kHz CW narrow
  Simulator sim(o);
  PortSide port(sim.portPath(), B4800);
  port.send({0x00, 0x00, 0x00, 0x09, 0x02});  // recall 9
  port.send({0x00, 0x00, 0x00, 0x02, 0x10, 0x0D});
  // After the first byte come two parts of nine bytes. The first holds the recalled channel's
  // frequency, A0 6E 05 or 356'000; the second still holds the start frequency, E8 C1 0A or
  // 705'000, so the recall left it alone.
  EXPECT_EQ(runFor(sim, port, 1000, 19),
            (Bytes{0x01,                                                  //
                   0x00, 0xA0, 0x6E, 0x05, 0x00, 0x00, 0x02, 0x00, 0x80,  //
                   0x00, 0xE8, 0xC1, 0x0A, 0x00, 0x00, 0x01, 0x00, 0x00}));
  EXPECT_TRUE(runFor(sim, port, 150).empty()) << "the line end is dropped, not answered";
  port.send({0x00, 0x00, 0x00, 0x00, 0xF7});
  // The meter level is sent four times, followed by the opcode.
  EXPECT_EQ(runFor(sim, port, 1000, 5), (Bytes{0x80, 0x80, 0x80, 0x80, 0xF7}));
  // Each frame has a known opcode with a fourth byte that isn't accepted. It must be logged as
  // received yet bring no answer.
  for (const Bytes& wrong : {Bytes{0x00, 0x00, 0x00, 0x01, 0x10}, Bytes{0x00, 0x00, 0x00, 0x03, 0x10},
                             Bytes{0x00, 0x00, 0x00, 0x01, 0xF7}}) {
    port.send(wrong);
    EXPECT_TRUE(runFor(sim, port, 150).empty()) << "a wrong byte is not answered";
  }
  const std::string text = log();
  EXPECT_NE(text.find(" rx 00 00 00 02 10 status-update\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" tx operating-data 01 00 A0 6E 05 00 00 02 00 80 00 E8 C1 0A 00 00 01 00 00\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" rx 00 00 00 00 F7 meter\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" tx meter 80 80 80 80 F7\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" rx 00 00 00 01 F7 meter\n"), std::string::npos) << text;
  EXPECT_EQ(text.find(" tx status-block"), std::string::npos) << text;
}

TEST_F(SimulatorOnPty, StartsWithTheChannelPlan) {
  SimOptions o = options();
  o.memoryPlan = MemoryPlan{ChannelRecord{600'000, 5}, {{1, {705'000, 0}}, {52, {2'960'000, 6}}}};
  Simulator sim(o);
  // Nothing has been served yet, so the constructor itself writes the state file. The plan's
  // 600'000 takes the place of the start frequency of 705'000. The whole text is compared, so the
  // order of the lines counts.
  EXPECT_EQ(state(),
            "frequency 600000\nmode 5\nlock 0\noperation vfo\nchannel 1\nvfo 600000 5\npacing 0\n"
            "memory 1 705000 0\nmemory 52 2960000 6\n");
  PortSide port(sim.portPath(), B4800);
  port.send(StatusUpdate);
  const Bytes block = runFor(sim, port, 2000, 292);
  ASSERT_EQ(block.size(), 292u);
  EXPECT_EQ(Bytes(block.begin() + 4, block.begin() + 9), (Bytes{0xC0, 0x27, 0x09, 0x03, 0x40}));
  EXPECT_EQ(Bytes(block.begin() + 14, block.begin() + 19), (Bytes{0xE8, 0xC1, 0x0A, 0x00, 0x00}));
  // Channels take five bytes each from offset 14, so channel 52 starts at 14 + 51 * 5 = 269. Its
  // 80 2A 2D is 0x2D2A80, or 2'960'000.
  EXPECT_EQ(Bytes(block.begin() + 269, block.begin() + 274), (Bytes{0x80, 0x2A, 0x2D, 0x04, 0x00}));
}

TEST_F(SimulatorOnPty, DialScriptTurnsTheDialAndMovesTheMeter) {
  using Kind = ScriptStep::Kind;
  SimOptions o = options();
  o.dialScript = {
      {50'000'000, Kind::Dial, 1'420'000}, {50'000'000, Kind::Meter, 0x40}, {400'000'000, Kind::Dial, 705'050}};
  Simulator sim(o);
  PortSide port(sim.portPath(), B4800);
  runFor(sim, port, 150);
  EXPECT_NE(state().find("frequency 1420000\n"), std::string::npos) << state();
  port.send({0x00, 0x00, 0x00, 0x00, 0xF7});
  EXPECT_EQ(runFor(sim, port, 500, 5), (Bytes{0x40, 0x40, 0x40, 0x40, 0xF7}));
  // The lock has to arrive after the first dial step and before the last, which comes 400 ms into
  // the run at the earliest; the meter exchange above ends as soon as its five bytes are in.
  port.send({0x00, 0x00, 0x00, 0x01, 0x04});  // lock: the dial no longer turns
  runFor(sim, port, 400);
  EXPECT_NE(state().find("frequency 1420000\n"), std::string::npos) << state();
  const std::string text = log();
  EXPECT_NE(text.find(" dial 1420000\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" frequency 1420000\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" vfo 1420000 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" meter 64\n"), std::string::npos) << text;
  // Searching from the last dial step ties the "ignored" line to that step.
  const auto last = text.find(" dial 705050\n");
  ASSERT_NE(last, std::string::npos) << text;
  EXPECT_NE(text.find(" ignored: dial locked\n", last), std::string::npos) << text;
}

TEST_F(SimulatorOnPty, ControlFifoTurnsTheDialWhenWrittenTo) {
  SimOptions o = options();
  o.controlPath = dir_.file("control");
  {
    Simulator sim(o);
    struct stat made {};
    ASSERT_EQ(lstat(o.controlPath.c_str(), &made), 0);
    EXPECT_TRUE(S_ISFIFO(made.st_mode));
    PortSide port(sim.portPath(), B4800);
    const auto write = [&o](const std::string& text) {
      // A nonblocking open for writing fails when nobody has the FIFO open for reading, so success
      // shows that the simulator is listening, and the test can't hang here.
      const int fd = open(o.controlPath.c_str(), O_WRONLY | O_NONBLOCK);
      ASSERT_GE(fd, 0) << strerror(errno);
      EXPECT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
      close(fd);
    };
    // One write carries a line ended by CR LF, an empty line, a meter command, a line that is
    // refused and the start of another line. The unfinished "7050" must wait: the state checked
    // next still shows 1'420'000. With ".50" it becomes 7050.50 kHz, or 705'050.
    write("14200\r\n\nmeter 0x40\nbogus\n7050");
    runFor(sim, port, 50);
    EXPECT_NE(state().find("frequency 1420000\n"), std::string::npos) << state();
    write(".50\n");  // the writer came and went; the rest of the line still counts
    runFor(sim, port, 50);
    EXPECT_NE(state().find("frequency 705050\n"), std::string::npos) << state();
    port.send({0x00, 0x00, 0x00, 0x00, 0xF7});
    EXPECT_EQ(runFor(sim, port, 500, 5), (Bytes{0x40, 0x40, 0x40, 0x40, 0xF7}));
    const std::string text = log();
    EXPECT_NE(text.find(" dial 1420000\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" meter 64\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" control \"bogus\" rejected: bad frequency bogus"), std::string::npos) << text;
    EXPECT_NE(text.find(" dial 705050\n"), std::string::npos) << text;
  }
  struct stat gone {};
  EXPECT_NE(lstat(o.controlPath.c_str(), &gone), 0) << "the FIFO it made is removed";

  // The first simulator removed its FIFO on destruction, so the path is free for one the simulator
  // didn't make.
  ASSERT_EQ(mkfifo(o.controlPath.c_str(), 0600), 0);
  { Simulator kept(o); }
  EXPECT_EQ(lstat(o.controlPath.c_str(), &gone), 0) << "a FIFO that was there stays";

  SimOptions file = options();
  // The runs above left a regular file at this path.
  file.controlPath = dir_.file("state");
  EXPECT_THROW(Simulator{file}, RunTimeError) << "a plain file is not taken for the FIFO";
}

// The loudest sample among what the line out has written since the last call.
int loudestFrom(int fd, std::size_t& bytes) {
  int loudest = 0;
  std::int16_t samples[2048];
  // Reads until the pipe is empty for now or has ended. The byte count is added to, never reset,
  // so the caller has to set it to zero.
  for (ssize_t n; (n = read(fd, samples, sizeof samples)) > 0;) {
    bytes += std::size_t(n);
    // The sample is widened to int first, so that -32768 has a positive counterpart.
    for (ssize_t i = 0; i < n / 2; ++i) loudest = std::max(loudest, std::abs(int(samples[i])));
  }
  return loudest;
}

TEST_F(SimulatorOnPty, LineOutFollowsTheMeterAndFallsSilentWhenTurnedOff) {
  SimOptions o = options();
  o.controlPath = dir_.file("control");
  o.audioPath = dir_.file("audio");
  Simulator sim(o);
  const int audio = open(o.audioPath.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(audio, 0) << strerror(errno);
  const auto control = [&o](const std::string& text) {
    const int fd = open(o.controlPath.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0) << strerror(errno);
    EXPECT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);
  };
  // 300 ms of serving while reading the line out: its loudest sample and bytes.
  const auto listen = [&](std::size_t& bytes) {
    int loudest = 0;
    bytes = 0;
    for (const std::int64_t end = monotonicNs() + 300'000'000; monotonicNs() < end;) {
      sim.serviceOnce(2'000'000);
      loudest = std::max(loudest, loudestFrom(audio, bytes));
    }
    return loudest;
  };
  std::size_t bytes = 0;
  EXPECT_LE(listen(bytes), 100) << "the noise floor alone";
  // At real time: 300 ms of 48 kHz 16-bit is 28800 bytes, give or take a chunk and the pipe.
  EXPECT_NEAR(double(bytes), 28800.0, 6000.0);
  control("meter 255\n");
  // Gives the simulator a turn to take the command before listening starts. Quiet samples still in
  // the pipe do no harm, as listen() reports the loudest.
  sim.serviceOnce(2'000'000);
  EXPECT_GT(listen(bytes), 15000) << "a tone at the meter's level";
  control("audio off\n");
  sim.serviceOnce(2'000'000);
  // The first call empties the pipe of samples written before the command; the second then has to
  // count none.
  listen(bytes);  // what was in the pipe
  listen(bytes);
  EXPECT_EQ(bytes, 0u);
  control("audio on\n");
  sim.serviceOnce(2'000'000);
  EXPECT_GT(listen(bytes), 15000);
  close(audio);
  EXPECT_NE(log().find(" audio off\n"), std::string::npos) << log();

  SimOptions file = options();
  file.audioPath = dir_.file("state");
  EXPECT_THROW(Simulator{file}, RunTimeError) << "a plain file is not taken for the FIFO";
}

}  // namespace
}  // namespace frgcat::sim
