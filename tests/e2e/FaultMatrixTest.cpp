// SPDX-License-Identifier: GPL-3.0-or-later
// The fault matrix, end to end: whatever the port, the receiver, the terminal
// or the system does, the operator sees an error number and can go on or get
// out, the program never spins and every wait ends, and the terminal and the
// port are given back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "Harness.h"

namespace frgcat::e2e {
namespace {

using Steady = std::chrono::steady_clock;

constexpr int kIdleWindowMs = 500;
// CPU ticks (1/100 s) the program may take in kIdleWindowMs while it waits; a
// spinning core takes all 50.
constexpr long kIdleTicks = 5;

long msSince(Steady::time_point start) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count());
}

// The number the trap shows, or "" when it shows none: a blank, the digits
// and a blank on one row of the band, "? " at the start of the next.
std::string trapNumber(const Capture& c) {
  for (int row = 25; row > 22; --row) {
    if (c.text(row, 1, 2) != "? ") continue;
    const std::string above = c.row(row - 1);
    const auto end = above.find_first_not_of("0123456789", 1);
    if (above[0] == ' ' && end != std::string::npos && end > 1 && above[end] == ' ' &&
        above.find_first_not_of(' ', end) == std::string::npos)
      return above.substr(1, end - 1);
  }
  return "";
}

std::string shownFrequency(const Capture& c) { return c.text(22, 41, 48); }

long ticksWhileIdle(const Session& session) {
  const long before = session.cpuTicks();
  usleep(kIdleWindowMs * 1000);
  return session.cpuTicks() - before;
}

// A folder others may write to, for a trace written by an unprivileged program.
void openToAll(const TempDir& dir) { ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0); }

// Takes every permission off the device; true when that refuses this process
// too. Root passes mode bits by, so as root it takes another user to be refused.
bool modeBitsRefuseMe(const std::string& device) {
  if (chmod(device.c_str(), 0) != 0) return false;
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) close(fd);
  return fd < 0 && errno == EACCES;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// The last lines of a log, for a failure message.
std::string tail(const std::string& text, std::size_t count) {
  const std::vector<std::string> all = lines(text);
  std::string out;
  for (std::size_t i = all.size() > count ? all.size() - count : 0; i < all.size(); ++i)
    out += all[i].substr(0, 160) + "\n";
  return out;
}

// The trace's lines without their time stamps.
std::vector<std::string> traceEvents(const std::string& trace) {
  std::vector<std::string> events;
  for (const std::string& line : lines(trace)) {
    const auto stamp = line.find("] ");
    events.push_back(stamp == std::string::npos ? line : line.substr(stamp + 2));
  }
  return events;
}

// Index of the first event at or after `from` that starts with `prefix`; -1 when none.
int findEvent(const std::vector<std::string>& events, const std::string& prefix, int from = 0) {
  for (int i = std::max(from, 0); i < static_cast<int>(events.size()); ++i)
    if (events[static_cast<std::size_t>(i)].rfind(prefix, 0) == 0) return i;
  return -1;
}

// Every byte the program handed the port, in order, parsed as frames: five
// bytes with one of frgcat's opcodes, the status and mode frames optionally
// followed by their line end. Returns what does not parse, or "" when all does.
std::string framesNotWhole(const std::string& trace) {
  std::vector<int> bytes;
  for (const std::string& event : traceEvents(trace)) {
    if (event.rfind("tx ", 0) != 0) continue;
    std::stringstream in(event.substr(3));
    std::string hex;
    while (in >> hex) bytes.push_back(std::stoi(hex, nullptr, 16));
  }
  static const std::set<int> kOpcodes{0x02, 0x03, 0x04, 0x05, 0x07, 0x08, 0x0A, 0x0C, 0x10, 0x8E};
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes.size() - i < 5) return "a partial frame of " + std::to_string(bytes.size() - i) + " bytes at the end";
    const int opcode = bytes[i + 4];
    if (kOpcodes.count(opcode) == 0) return "opcode " + std::to_string(opcode) + " at byte " + std::to_string(i);
    i += 5;
    if ((opcode == 0x10 || opcode == 0x0C) && i < bytes.size() && bytes[i] == 0x0D) ++i;
  }
  return "";
}

// The receiver's side of the same: every frame it framed was one of ours and
// whole; all it dropped were line ends. Returns the first line that says
// otherwise, or "".
std::string receiverSawOtherThanWholeFrames(const std::string& log) {
  for (const std::string& line : lines(log)) {
    const auto dropped = line.find(" dropped partial frame: ");
    if (dropped != std::string::npos && line.substr(dropped + 24) != "0D") return line;
    if (line.find(" unknown") != std::string::npos || line.find(" rejected: ") != std::string::npos) return line;
  }
  return "";
}

// The port given back: the program held the device while it ran (`heldBefore`),
// is gone now, and its trace closed the port after the stop.
void expectPortClosedAfter(const Session& session, const std::string& trace, const std::string& stopEvent,
                           bool heldBefore) {
  EXPECT_TRUE(heldBefore) << "the program did not hold the port while it ran";
  EXPECT_FALSE(session.programRunning());
  const std::vector<std::string> events = traceEvents(trace);
  const int stop = findEvent(events, stopEvent);
  ASSERT_GE(stop, 0) << trace;
  EXPECT_GE(findEvent(events, "close ", stop), 0) << trace;
}

bool holds(const Session& session, const std::string& device) {
  const std::vector<std::string> files = session.programFiles();
  return std::find(files.begin(), files.end(), device) != files.end();
}

// ---------------------------------------------------------------------------
// Where the operator may be when a fault comes.

struct Place {
  const char* name;
  std::vector<std::string> simArguments;
  std::string key;  // typed at the menu to get there; empty: none
  int row;          // what shows once there
  std::string text;
};

const Place kWait{"Wait", {"--silent"}, "", 22, "Wait..."};
const Place kMenu{"Menu", {"--fast"}, "", 22, "Frequency: "};
const Place kLineInput{"LineInput", {"--fast"}, "/", 22, "Frequency in KHz? "};
const Place kDialogue{"Dialogue", {"--fast"}, "-", 22, "Up=8  Down=2  5=Quit"};
const Place kTrap{"Trap", {"--silent"}, "", 23, " 24 "};

void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

bool reach(Session& session, const Place& place) {
  if (!place.key.empty()) {
    if (!session.waitFor(atMenu, 5000)) return false;
    session.type(place.key);
  }
  return session.waitForText(place.row, place.text, 6000);
}

// ---------------------------------------------------------------------------
// A port that cannot be had: error 68 at once, and the trace says why.

struct UnusablePort {
  const char* name;
  // Makes the port; may start a receiver to name its device.
  std::string (*make)(const TempDir& dir, std::unique_ptr<Simulator>& sim);
  bool refused;  // a device the program's user may not open
  const char* reason;
};

void PrintTo(const UnusablePort& p, std::ostream* os) { *os << p.name; }

class PortUnavailable : public ::testing::TestWithParam<UnusablePort> {};

TEST_P(PortUnavailable, SixtyEightAtOnceAndTheTraceSaysWhy) {
  const UnusablePort& p = GetParam();
  TempDir dir(TempDir::Reach::Everyone);
  openToAll(dir);
  std::unique_ptr<Simulator> sim;
  const std::string port = p.make(dir, sim);
  std::unique_ptr<OtherUser> other;  // as root: the device's mode bits refuse only another user
  if (p.refused && !modeBitsRefuseMe(port)) {
    if (const std::string why = whyNoOtherUser(); !why.empty())
      GTEST_SKIP() << "the device's mode bits do not refuse this user, and " << why;
    other = std::make_unique<OtherUser>();
  }
  const auto start = Steady::now();
  Session session({{"FRGCAT_PORT", port}, {"FRGCAT_TRACE", dir.file("trace")}}, "2>" + dir.file("err"),
                  other ? OtherUser::launcher() : "", other ? other->program() : "");
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return showsTrap(c, "68"); }, 3000)) << session.last().dump();
  const long shownMs = msSince(start);
  EXPECT_LT(shownMs, 1500);
  RecordProperty("ms_to_error", static_cast<int>(shownMs));
  const long ticks = ticksWhileIdle(session);
  EXPECT_LE(ticks, kIdleTicks);
  RecordProperty("idle_ticks", static_cast<int>(ticks));
  const std::string trace = readFile(dir.file("trace"));
  EXPECT_NE(trace.find("error 68 Device unavailable: " + port + ": " + p.reason), std::string::npos) << trace;
  if (sim) {
    EXPECT_TRUE(sim->frames().empty()) << sim->log();
  }

  session.keys({"C-c"});  // the way out at the "? "
  ASSERT_TRUE(session.waitForText(25, "Hit any key to return to system")) << session.last().dump();
  ASSERT_TRUE(session.typeUntilExit("x"));
  EXPECT_EQ(session.exitStatus(), 1);  // ended from the trap
  // The cause, then what to do about it.
  const std::string err = readFile(dir.file("err"));
  EXPECT_EQ(err.rfind("frgcat: error 68 Device unavailable: " + port + ": " + p.reason + ". ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
}

INSTANTIATE_TEST_SUITE_P(
    Ports, PortUnavailable,
    ::testing::Values(
        UnusablePort{"NamesNothing", [](const TempDir& d, std::unique_ptr<Simulator>&) { return d.file("nothing"); },
                     false, "No such file or directory"},
        UnusablePort{"RegularFile",
                     [](const TempDir& d, std::unique_ptr<Simulator>&) {
                       std::ofstream(d.file("file")) << "not a port\n";
                       return d.file("file");
                     },
                     false, "not a serial port"},
        UnusablePort{"Directory",
                     [](const TempDir& d, std::unique_ptr<Simulator>&) {
                       mkdir(d.file("folder").c_str(), 0755);
                       return d.file("folder");
                     },
                     false, "Is a directory"},
        UnusablePort{"DeviceThatIsNoTerminal",
                     [](const TempDir&, std::unique_ptr<Simulator>&) { return std::string("/dev/null"); }, false,
                     "not a serial port"},
        UnusablePort{"DeviceWithoutPermission",
                     [](const TempDir&, std::unique_ptr<Simulator>& sim) {
                       sim = std::make_unique<Simulator>(std::vector<std::string>{"--fast"});
                       return sim->device();
                     },
                     true, "Permission denied"},
        // The terminal frgcat runs in, as its controlling terminal and by its own name.
        UnusablePort{"OwnControllingTerminal",
                     [](const TempDir&, std::unique_ptr<Simulator>&) { return std::string("/dev/tty"); }, false,
                     "the program's own terminal"},
        UnusablePort{"OwnTerminalByName",
                     [](const TempDir&, std::unique_ptr<Simulator>&) { return std::string("/dev/stdin"); }, false,
                     "the program's own terminal"}),
    [](const ::testing::TestParamInfo<UnusablePort>& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------
// The port held by another program: 68; once it lets go, ENTER goes on.

class PortHeld : public ::testing::TestWithParam<bool> {};

TEST_P(PortHeld, SixtyEightUntilTheOtherProgramLetsGo) {
  const bool asNobody = GetParam();
  if (asNobody) {
    if (const std::string why = whyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
  }
  std::unique_ptr<OtherUser> other = asNobody ? std::make_unique<OtherUser>() : nullptr;
  TempDir dir(TempDir::Reach::Everyone);
  openToAll(dir);
  Simulator sim({"--fast", "--frequency", "7050"});
  if (asNobody) {
    ASSERT_EQ(chmod(sim.device().c_str(), 0666), 0);
  }
  // The device itself: the port's symlink lies in a folder only root may enter.
  const std::string port = sim.device();
  // Close-on-exec, or tmux, started later, would hold the lock too.
  const int holder = open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);

  Session session({{"FRGCAT_PORT", port}, {"FRGCAT_TRACE", dir.file("trace")}}, "", other ? OtherUser::launcher() : "",
                  other ? other->program() : "");
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return showsTrap(c, "68"); }, 3000)) << session.last().dump();
  // The lock is this test's: named where it can be found, whichever user frgcat runs as.
  EXPECT_NE(readFile(dir.file("trace")).find(port + ": held by e2e_tests (pid " + std::to_string(getpid()) + ")"),
            std::string::npos)
      << readFile(dir.file("trace"));
  EXPECT_TRUE(sim.frames().empty()) << sim.log();

  close(holder);
  session.keys({"Enter"});
  EXPECT_TRUE(session.waitFor([](const Capture& c) { return atMenu(c) && shownFrequency(c) == " 7050.00"; }, 4000))
      << session.last().dump() << readFile(dir.file("trace"));
}

INSTANTIATE_TEST_SUITE_P(Users, PortHeld, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "AsNobody" : "SameUser");
                         });

// ---------------------------------------------------------------------------
// A receiver that does not answer, or stops short: 24 after 2 s without a byte.

struct Unanswered {
  const char* name;
  std::vector<std::string> simArguments;
  int lineMs;  // how long the bytes that do come take on the line
};

void PrintTo(const Unanswered& u, std::ostream* os) { *os << u.name; }

class ReceiverUnanswered : public ::testing::TestWithParam<Unanswered> {};

TEST_P(ReceiverUnanswered, TwentyFourAfterTwoSecondsWithoutAByte) {
  const Unanswered& u = GetParam();
  TempDir dir;
  Simulator sim(u.simArguments);
  Session session({{"FRGCAT_PORT", sim.port()}, {"FRGCAT_TRACE", dir.file("trace")}});
  ASSERT_TRUE(session.waitForText(22, "Wait...", 3000)) << session.last().dump();
  const auto waiting = Steady::now();
  const long ticksBefore = session.cpuTicks();
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return showsTrap(c, "24"); }, 6000)) << session.last().dump();
  const long waitedMs = msSince(waiting);
  const long ticks = session.cpuTicks() - ticksBefore;
  EXPECT_GE(waitedMs, 1900 + u.lineMs);
  EXPECT_LE(waitedMs, 2000 + u.lineMs + 1000);
  EXPECT_LE(ticks, 2 * kIdleTicks);  // the whole wait, block included
  RecordProperty("ms_to_error", static_cast<int>(waitedMs));
  RecordProperty("ticks_during_wait", static_cast<int>(ticks));
  EXPECT_LE(ticksWhileIdle(session), kIdleTicks);
  const std::string trace = readFile(dir.file("trace"));
  EXPECT_NE(trace.find("error 24 Device timeout: no byte received within 2000 ms"), std::string::npos) << trace;
  EXPECT_EQ(framesNotWhole(trace), "") << trace;
}

INSTANTIATE_TEST_SUITE_P(Receivers, ReceiverUnanswered,
                         ::testing::Values(Unanswered{"Silent", {"--silent"}, 0},
                                           Unanswered{"HundredOf292Bytes", {"--short", "100"}, 229}),
                         [](const ::testing::TestParamInfo<Unanswered>& param) {
                           return std::string(param.param.name);
                         });

// ---------------------------------------------------------------------------
// The receiver goes away while the menu waits; then a command key.

struct GoneAtMenu {
  const char* name;
  int signal;       // how the receiver goes: SIGTERM removes its port, SIGKILL leaves it dangling
  std::string key;  // then typed at the menu
};

void PrintTo(const GoneAtMenu& g, std::ostream* os) { *os << g.name; }

class ReceiverGoneAtTheMenu : public ::testing::TestWithParam<GoneAtMenu> {};

TEST_P(ReceiverGoneAtTheMenu, CommandKeyGivesFiftySevenOrSixtyEightWithoutSpinning) {
  const GoneAtMenu& g = GetParam();
  TempDir dir;
  Simulator sim({"--fast"});
  Session session({{"FRGCAT_PORT", sim.port()}, {"FRGCAT_TRACE", dir.file("trace")}});
  ASSERT_TRUE(session.waitFor(atMenu)) << session.last().dump();
  ASSERT_EQ(::kill(sim.pid(), g.signal), 0);
  ASSERT_TRUE(waitUntil([&] { return access(sim.device().c_str(), F_OK) != 0 || sim.device().empty(); }, 3000));
  const long menuTicks = ticksWhileIdle(session);
  EXPECT_LE(menuTicks, kIdleTicks);  // a dead line at the menu costs nothing
  RecordProperty("menu_ticks", static_cast<int>(menuTicks));

  const auto pressed = Steady::now();
  session.type(g.key);
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return trapNumber(c) == "57" || trapNumber(c) == "68"; }, 4000))
      << session.last().dump();
  const long shownMs = msSince(pressed);
  EXPECT_LT(shownMs, 1500);
  RecordProperty("ms_to_error", static_cast<int>(shownMs));
  RecordProperty("error", trapNumber(session.last()));
  const long ticks = ticksWhileIdle(session);
  EXPECT_LE(ticks, kIdleTicks);
  RecordProperty("idle_ticks", static_cast<int>(ticks));
  EXPECT_FALSE(session.exited());
  const std::string trace = readFile(dir.file("trace"));
  EXPECT_EQ(framesNotWhole(trace), "") << trace;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ReceiverGoneAtTheMenu,
    ::testing::Values(GoneAtMenu{"StoppedThenUpdate", SIGTERM, "0"}, GoneAtMenu{"StoppedThenLock", SIGTERM, "7"},
                      GoneAtMenu{"StoppedThenMode", SIGTERM, "5"}, GoneAtMenu{"StoppedThenFrequency", SIGTERM, "/"},
                      GoneAtMenu{"StoppedThenMegahertz", SIGTERM, "-"}, GoneAtMenu{"KilledThenUpdate", SIGKILL, "0"},
                      GoneAtMenu{"KilledThenLock", SIGKILL, "7"}),
    [](const ::testing::TestParamInfo<GoneAtMenu>& param) { return std::string(param.param.name); });

// The line goes dead between two steps of a dialogue: the next step's send fails.
TEST(ReceiverGoneInADialogue, NextStepGivesFiftySeven) {
  TempDir dir;
  Simulator sim({"--fast", "--hangup-after", "2"});  // the status request, then the first step
  Session session({{"FRGCAT_PORT", sim.port()}, {"FRGCAT_TRACE", dir.file("trace")}});
  ASSERT_TRUE(session.waitFor(atMenu)) << session.last().dump();
  session.type("-");
  ASSERT_TRUE(session.waitForText(22, "Up=8  Down=2  5=Quit")) << session.last().dump();
  session.type("8");
  ASSERT_TRUE(waitUntil([&] { return sim.log().find("hang-up after 2 frames") != std::string::npos; }, 3000));
  session.type("8");
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return trapNumber(c) == "57"; }, 3000)) << session.last().dump();
  EXPECT_LE(ticksWhileIdle(session), kIdleTicks);
  const std::string trace = readFile(dir.file("trace"));
  EXPECT_NE(trace.find("error 57 Device I/O error: " + sim.port()), std::string::npos) << trace;
  EXPECT_EQ(framesNotWhole(trace), "") << trace;
}

// ---------------------------------------------------------------------------
// The receiver goes away in the middle of the status block: 57 at once.

class ReceiverGoneInTheBlock : public ::testing::TestWithParam<int> {};

TEST_P(ReceiverGoneInTheBlock, FiftySevenAtOnce) {
  const int sent = GetParam();
  TempDir dir;
  Simulator sim({"--hangup-mid-block", std::to_string(sent)});
  Session session({{"FRGCAT_PORT", sim.port()}, {"FRGCAT_TRACE", dir.file("trace")}});
  ASSERT_TRUE(waitUntil([&] { return sim.log().find("hang-up in the status block") != std::string::npos; }, 4000))
      << sim.log();
  const auto hungUp = Steady::now();
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return trapNumber(c) != ""; }, 4000)) << session.last().dump();
  const long shownMs = msSince(hungUp);
  EXPECT_EQ(trapNumber(session.last()), "57") << session.last().dump();
  EXPECT_LT(shownMs, 1000);  // not the 2 s of a silent line
  RecordProperty("ms_to_error", static_cast<int>(shownMs));
  const long ticks = ticksWhileIdle(session);
  EXPECT_LE(ticks, kIdleTicks);
  RecordProperty("idle_ticks", static_cast<int>(ticks));
  const std::string trace = readFile(dir.file("trace"));
  EXPECT_NE(trace.find("error 57 Device I/O error: " + sim.port() + ": "), std::string::npos) << trace;
  EXPECT_EQ(framesNotWhole(trace), "") << trace;
}

INSTANTIATE_TEST_SUITE_P(BytesSent, ReceiverGoneInTheBlock, ::testing::Values(0, 1, 150, 291),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return "After" + std::to_string(param.param) + "Bytes";
                         });

// ---------------------------------------------------------------------------
// 600 bytes nobody asked for arrive while the menu waits; the next command's
// reopen drops them and the next block is read as it is.

struct UnaskedThen {
  const char* name;
  std::vector<std::string> keys;  // typed at the menu
  const char* shown;              // the frequency shown after them
  const char* blockStart;         // the first bytes of the block the receiver then sends
};

void PrintTo(const UnaskedThen& u, std::ostream* os) { *os << u.name; }

class UnaskedBytes : public ::testing::TestWithParam<UnaskedThen> {};

TEST_P(UnaskedBytes, ReopenDropsThemAndTheNextBlockIsReadIntact) {
  const UnaskedThen& u = GetParam();
  TempDir dir;
  Simulator sim({"--frequency", "7050", "--garbage-after-status", "600"});
  Session session({{"FRGCAT_PORT", sim.port()}, {"FRGCAT_TRACE", dir.file("trace")}});
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return atMenu(c) && shownFrequency(c) == " 7050.00"; }, 4000))
      << session.last().dump();
  // The 600 bytes take 1.38 s at 4800 bit/s after the block; let them all come.
  usleep(1600000);
  for (const std::string& key : u.keys) {
    if (key == "Enter") session.keys({"Enter"});
    else session.type(key);
  }
  ASSERT_TRUE(session.waitForText(22, "Wait...", 3000)) << session.last().dump();
  const std::string shown = u.shown;
  EXPECT_TRUE(session.waitFor([&](const Capture& c) { return atMenu(c) && shownFrequency(c) == shown; }, 4000))
      << session.last().dump();
  EXPECT_EQ(trapNumber(session.last()), "");
  // The reopen read nothing, and what the next read took is the block the
  // receiver sent, not the 0xA5s before it.
  const std::string trace = readFile(dir.file("trace"));
  const std::vector<std::string> events = traceEvents(trace);
  const int request = findEvent(events, "tx 00 00 00 00 10", findEvent(events, "tx 00 00 00 00 10") + 1);
  ASSERT_GE(request, 0) << trace;
  int reopen = request;
  while (reopen > 0 && events[static_cast<std::size_t>(reopen)].rfind("open ", 0) != 0) --reopen;
  std::string received;
  for (int i = reopen; i < static_cast<int>(events.size()); ++i) {
    const std::string& event = events[static_cast<std::size_t>(i)];
    if (event.rfind("rx ", 0) != 0) continue;
    EXPECT_GT(i, request) << "read before the request: " << event;
    received += event.substr(2);
  }
  EXPECT_EQ(received.substr(0, std::string(u.blockStart).size()), u.blockStart) << trace;
  EXPECT_EQ(framesNotWhole(trace), "") << trace;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, UnaskedBytes,
    ::testing::Values(UnaskedThen{"Update", {"0"}, " 7050.00", " 00 00 00 01 E8 C1 0A 01"},
                      UnaskedThen{"Frequency", {"/", "14200", "Enter"}, "14200.00", " 00 00 00 01 E0 AA 15 01"}),
    [](const ::testing::TestParamInfo<UnaskedThen>& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------
// The receiver comes back after an error; ENTER at the trap shows the frequency.

struct Comeback {
  const char* name;
  std::vector<std::string> firstArguments;  // empty with noReceiver: nothing on the port
  bool noReceiver;
  const char* error;
};

void PrintTo(const Comeback& c, std::ostream* os) { *os << c.name; }

class ReceiverComesBack : public ::testing::TestWithParam<Comeback> {};

TEST_P(ReceiverComesBack, EnterAtTheTrapShowsTheFrequency) {
  const Comeback& b = GetParam();
  TempDir dir;
  const std::string port = dir.file("port");
  auto first = b.noReceiver ? nullptr : std::make_unique<Simulator>(b.firstArguments, port);
  Session session({{"FRGCAT_PORT", port}});
  const std::string error = b.error;
  ASSERT_TRUE(session.waitFor([&](const Capture& c) { return showsTrap(c, error); }, 6000)) << session.last().dump();
  first.reset();
  Simulator back({"--fast", "--frequency", "9500"}, port);
  session.keys({"Enter"});
  EXPECT_TRUE(session.waitFor([](const Capture& c) { return atMenu(c) && shownFrequency(c) == " 9500.00"; }, 4000))
      << session.last().dump();
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ReceiverComesBack,
    ::testing::Values(Comeback{"AfterNoPort", {}, true, "68"}, Comeback{"AfterSilence", {"--silent"}, false, "24"},
                      Comeback{"AfterShortBlock", {"--short", "100"}, false, "24"},
                      Comeback{"AfterHangUpInTheBlock", {"--hangup-mid-block", "150"}, false, "57"}),
    [](const ::testing::TestParamInfo<Comeback>& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------
// A terminating signal, wherever the operator is: the terminal restored, the
// port closed, exit 128 + the signal.

struct SignalAt {
  int signal;
  Place place;
};

std::string signalName(int signal) {
  static const std::map<int, std::string> kNames{
      {SIGTERM, "Sigterm"}, {SIGHUP, "Sighup"},   {SIGINT, "Sigint"},       {SIGQUIT, "Sigquit"}, {SIGUSR1, "Sigusr1"},
      {SIGUSR2, "Sigusr2"}, {SIGALRM, "Sigalrm"}, {SIGVTALRM, "Sigvtalrm"}, {SIGPROF, "Sigprof"}, {SIGIO, "Sigio"},
      {SIGXCPU, "Sigxcpu"}, {SIGPWR, "Sigpwr"},   {SIGSTKFLT, "Sigstkflt"}, {SIGSEGV, "Sigsegv"}, {SIGABRT, "Sigabrt"},
      {SIGBUS, "Sigbus"},   {SIGFPE, "Sigfpe"},   {SIGILL, "Sigill"},       {SIGSYS, "Sigsys"},   {SIGTRAP, "Sigtrap"}};
  return kNames.at(signal);
}

void PrintTo(const SignalAt& s, std::ostream* os) { *os << signalName(s.signal) << " at " << s.place.name; }

class StopSignal : public ::testing::TestWithParam<SignalAt> {};

TEST_P(StopSignal, TerminalRestoredPortClosedAndTheExitSaysWhich) {
  const SignalAt& s = GetParam();
  TempDir dir;
  Simulator sim(s.place.simArguments);
  Session session({{"FRGCAT_PORT", sim.port()}, {"FRGCAT_TRACE", dir.file("trace")}});
  ASSERT_TRUE(reach(session, s.place)) << session.last().dump();
  const bool heldBefore = holds(session, sim.device());
  const auto sent = Steady::now();
  ASSERT_EQ(::kill(session.programPid(), s.signal), 0);
  ASSERT_TRUE(session.waitExit(3000)) << session.capture().dump();
  const long exitMs = msSince(sent);
  EXPECT_LT(exitMs, 1000);
  RecordProperty("ms_to_exit", static_cast<int>(exitMs));
  EXPECT_EQ(session.exitStatus(), 128 + s.signal);
  EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
  EXPECT_TRUE(session.cursor().visible);
  const std::string trace = readFile(dir.file("trace"));
  expectPortClosedAfter(session, trace, "stopped by signal " + std::to_string(s.signal), heldBefore);
  EXPECT_EQ(framesNotWhole(trace), "") << trace;
  EXPECT_EQ(receiverSawOtherThanWholeFrames(sim.log()), "") << sim.log();
}

std::vector<SignalAt> signalsEverywhere() {
  std::vector<SignalAt> cases;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
    for (const Place& place : {kWait, kMenu, kLineInput, kDialogue, kTrap}) cases.push_back({signal, place});
  // Every other signal whose default would end the process, at the menu and in the block's wait.
  for (const int signal : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGXCPU, SIGPWR, SIGSTKFLT})
    for (const Place& place : {kWait, kMenu}) cases.push_back({signal, place});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Places, StopSignal, ::testing::ValuesIn(signalsEverywhere()),
                         [](const ::testing::TestParamInfo<SignalAt>& param) {
                           return signalName(param.param.signal) + "At" + param.param.place.name;
                         });

// ---------------------------------------------------------------------------
// A fault (as a crash would raise it): the terminal given back before the
// process ends by the signal's default action.

class FaultSignal : public ::testing::TestWithParam<int> {};

TEST_P(FaultSignal, TerminalGivenBackAndTheProcessEndsByTheSignal) {
  const rlimit noCore{0, 0};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);  // for the tmux server started below and all under it
  Simulator sim({"--fast"});
  Session session({{"FRGCAT_PORT", sim.port()}});
  ASSERT_TRUE(reach(session, kMenu)) << session.last().dump();
  ASSERT_EQ(::kill(session.programPid(), GetParam()), 0);
  ASSERT_TRUE(session.waitExit(3000)) << session.capture().dump();
  EXPECT_EQ(session.exitStatus(), 128 + GetParam());
  EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
  EXPECT_TRUE(session.cursor().visible);
}

INSTANTIATE_TEST_SUITE_P(Signals, FaultSignal,
                         ::testing::Values(SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP),
                         [](const ::testing::TestParamInfo<int>& param) { return signalName(param.param); });

// ---------------------------------------------------------------------------
// A trace that cannot be written: the program never waits for it, and says
// what was lost once the terminal is given back.

struct BadTrace {
  const char* name;
  // Makes the trace's path; may open a reader that never reads (fd left in reader).
  std::string (*make)(const TempDir& dir, int& reader);
  const char* said;  // on standard error, after the screen
};

void PrintTo(const BadTrace& t, std::ostream* os) { *os << t.name; }

class TraceUnwritable : public ::testing::TestWithParam<BadTrace> {};

// Anywhere on the screen, a text wrapped over rows included.
bool screenShows(const Capture& c, const std::string& text) {
  std::string all;
  for (int row = 1; row <= 25; ++row) all += c.row(row);
  return all.find(text) != std::string::npos;
}

TEST_P(TraceUnwritable, ProgramGoesOnAndSaysItAfterTheScreen) {
  const BadTrace& t = GetParam();
  TempDir dir;
  int reader = -1;
  const std::string path = t.make(dir, reader);
  Simulator sim({"--fast"});
  Session session({{"FRGCAT_PORT", sim.port()}, {"FRGCAT_TRACE", path}});
  ASSERT_TRUE(session.waitFor(atMenu, 5000)) << session.last().dump();
  // Fast up/down, 300 steps: trace lines for every frame, more than the FIFO holds.
  session.type("-");
  ASSERT_TRUE(session.waitForText(22, "Up=8  Down=2  5=Quit")) << session.last().dump();
  const auto typing = Steady::now();
  session.type(std::string(300, '8'));
  ASSERT_TRUE(waitUntil([&] { return sim.frames().size() >= 301; }, 10000)) << sim.frames().size();
  RecordProperty("ms_for_300_steps", static_cast<int>(msSince(typing)));  // typing included
  session.type("5");
  ASSERT_TRUE(session.waitFor(atMenu, 5000)) << session.last().dump();
  session.type("Q");
  ASSERT_TRUE(session.waitExit(3000)) << session.capture().dump();
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
  const std::string said = std::string("frgcat: trace ") + path + ": ";
  EXPECT_TRUE(session.waitFor([&](const Capture& c) { return screenShows(c, said) && screenShows(c, t.said); }, 2000))
      << said << "\n"
      << session.last().dump();
  if (reader >= 0) ::close(reader);
}

INSTANTIATE_TEST_SUITE_P(
    Traces, TraceUnwritable,
    ::testing::Values(BadTrace{"FifoWithoutReader",
                               [](const TempDir& d, int&) {
                                 mkfifo(d.file("fifo").c_str(), 0600);
                                 return d.file("fifo");
                               },
                               "No such device or address (trace off)"},
                      BadTrace{"FifoNeverRead",
                               [](const TempDir& d, int& reader) {
                                 mkfifo(d.file("fifo").c_str(), 0600);
                                 reader = ::open(d.file("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                                 fcntl(reader, F_SETPIPE_SZ, 4096);  // full after a few dozen lines
                                 return d.file("fifo");
                               },
                               "lines not written (Resource temporarily unavailable)"},
                      BadTrace{"DevFull", [](const TempDir&, int&) { return std::string("/dev/full"); },
                               "lines not written (No space left on device)"}),
    [](const ::testing::TestParamInfo<BadTrace>& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------
// The usage or the version that cannot be written: exit 1 and a message.

TEST(CommandLineOutputFails, ExitOneWithAMessage) {
  struct Case {
    const char* arguments;
    const char* redirection;
    const char* message;
  };
  const Case cases[] = {
      {"--help", "> /dev/full", "frgcat: cannot write the usage: No space left on device\n"},
      {"--version", "> /dev/full", "frgcat: cannot write the version: No space left on device\n"},
      {"--help", ">&-", "frgcat: cannot write the usage: Bad file descriptor\n"},
      {"--version", ">&-", "frgcat: cannot write the version: Bad file descriptor\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arguments) + " " + c.redirection);
    const std::string command = frgcatBinary() + " " + c.arguments + " " + c.redirection + " 2>" + dir.file("err");
    const int status = system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readFile(dir.file("err")), c.message);
  }
}

// ---------------------------------------------------------------------------
// Job control, as a shell with it does: the program in a process group of its
// own in the foreground (a group the kernel does stop), and a helper that
// takes the foreground back for the shell once the trigger file appears. The
// helper ends with the program, trigger or not.

constexpr const char* kJobLauncher = R"(use POSIX;
my $trigger = shift;
my $program = $$;
$SIG{TTOU} = 'IGNORE';
open(my $tty, '+<', '/dev/tty') or die "no terminal: $!";
if (fork() == 0) {
  select(undef, undef, undef, 0.02) until -e $trigger || getppid() != $program;
  tcsetpgrp(fileno($tty), getpgrp()) if -e $trigger;
  select(undef, undef, undef, 0.02) while getppid() == $program;
  exit 0;
}
setpgid(0, 0);
tcsetpgrp(fileno($tty), getpgrp());
$SIG{TTOU} = 'DEFAULT';
exec @ARGV;
)";

char processState(pid_t pid) {
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
}

std::string paneStty(const Session& session) {
  std::string tty = session.tmux("display-message -p -t main '#{pane_tty}'");
  while (!tty.empty() && (tty.back() == '\n' || tty.back() == ' ')) tty.pop_back();
  return runCommand("stty -g < " + tty + " 2>/dev/null").output;
}

void writeToPane(const Session& session, const std::string& text) {
  std::string tty = session.tmux("display-message -p -t main '#{pane_tty}'");
  while (!tty.empty() && (tty.back() == '\n' || tty.back() == ' ')) tty.pop_back();
  const int fd = ::open(tty.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << tty;
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

class JobControl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/bin/perl", X_OK) != 0) GTEST_SKIP() << "perl is missing: no launcher for job control";
    std::ofstream(dir.file("launcher.pl")) << kJobLauncher;
    session = std::make_unique<Session>(
        std::map<std::string, std::string>{{"FRGCAT_PORT", sim.port()}, {"FRGCAT_TRACE", dir.file("trace")}}, "",
        "perl " + dir.file("launcher.pl") + " " + dir.file("shell-takes-over"));
    ASSERT_TRUE(session->waitFor(atMenu, 5000)) << session->last().dump();
  }
  void TearDown() override {
    session.reset();
    EXPECT_TRUE(waitUntil([&] { return launchers().empty(); }, 3000)) << "left running: " << launchers().size();
  }
  bool stopped() {
    return waitUntil([&] { return processState(session->programPid()) == 'T'; }, 3000);
  }
  // The processes still running this case's launcher.
  std::vector<pid_t> launchers() const {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string command = readFile(entry.path().string() + "/cmdline");
      if (command.find(dir.file("launcher.pl")) != std::string::npos && processState(std::stoi(name)) != 'Z')
        found.push_back(std::stoi(name));
    }
    return found;
  }

  TempDir dir;
  Simulator sim{{"--fast"}};
  std::unique_ptr<Session> session;
};

TEST_F(JobControl, SuspendGivesTheTerminalBackAndContinueTakesItAndRepaintsAll) {
  const Capture before = session->capture();
  ASSERT_EQ(::kill(session->programPid(), SIGTSTP), 0);
  ASSERT_TRUE(stopped());
  EXPECT_EQ(paneStty(*session), session->sttyBefore());
  EXPECT_TRUE(session->cursor().visible);
  writeToPane(*session, "\x1b[3;10Hshell$ jobs\r\n[1]+  Stopped   frgcat\r\nshell$ fg\r\n");
  ASSERT_EQ(::kill(session->programPid(), SIGCONT), 0);
  ASSERT_TRUE(session->waitFor([&](const Capture& c) { return c.dump() == before.dump(); }, 3000))
      << session->last().dump();
  EXPECT_NE(paneStty(*session), session->sttyBefore());  // raw again
  EXPECT_FALSE(session->cursor().visible);
  session->type("5");  // one key, no ENTER, no echo
  ASSERT_TRUE(session->waitForText(22, "4 LSB")) << session->last().dump();
  session->type("5");
  ASSERT_TRUE(session->waitFor(atMenu, 5000)) << session->last().dump();
  session->type("Q");
  ASSERT_TRUE(session->waitExit());
  EXPECT_EQ(session->exitStatus(), 0);
  EXPECT_EQ(session->sttyAfter(), session->sttyBefore());
}

TEST_F(JobControl, CtrlZTypedSuspendsAsSigtstpDoes) {
  const Capture before = session->capture();
  session->type("\x1a");
  ASSERT_TRUE(stopped());
  EXPECT_EQ(paneStty(*session), session->sttyBefore());
  EXPECT_TRUE(session->cursor().visible);
  ASSERT_EQ(::kill(session->programPid(), SIGCONT), 0);
  ASSERT_TRUE(session->waitFor([&](const Capture& c) { return c.dump() == before.dump(); }, 3000))
      << session->last().dump();
  EXPECT_NE(paneStty(*session), session->sttyBefore());
  session->type("Q");
  ASSERT_TRUE(session->waitExit());
  EXPECT_EQ(session->exitStatus(), 0);
}

// Stopped by SIGTSTP (the terminal given back) or by SIGSTOP (no handler
// runs: the terminal is still raw when the stop signal comes).
class JobControlStopped : public JobControl, public ::testing::WithParamInterface<int> {};

TEST_P(JobControlStopped, AStopSignalInTheBackgroundEndsItAndClosesThePort) {
  const int stop = GetParam();
  const bool heldBefore = holds(*session, sim.device());
  ASSERT_EQ(::kill(session->programPid(), stop), 0);
  ASSERT_TRUE(stopped());
  std::ofstream(dir.file("shell-takes-over")) << "";  // the shell has the terminal again
  if (stop == SIGTSTP) {
    ASSERT_TRUE(waitUntil([&] { return paneStty(*session) == session->sttyBefore(); }, 1000));
  }
  usleep(200000);
  // What a shell's kill does to a stopped job.
  ASSERT_EQ(::kill(session->programPid(), SIGTERM), 0);
  ASSERT_EQ(::kill(session->programPid(), SIGCONT), 0);
  ASSERT_TRUE(waitUntil([&] { return !session->programRunning(); }, 3000))
      << "state " << processState(session->programPid());
  expectPortClosedAfter(*session, readFile(dir.file("trace")), "stopped by signal 15", heldBefore);
  EXPECT_EQ(paneStty(*session), session->sttyBefore());
}

INSTANTIATE_TEST_SUITE_P(Stops, JobControlStopped, ::testing::Values(SIGTSTP, SIGSTOP),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(param.param == SIGTSTP ? "Sigtstp" : "Sigstop");
                         });

// ---------------------------------------------------------------------------
// Other text on frgcat's terminal (a wall message, a background job), on a
// terminal larger than 80x25: the redraw key clears all of it; so does the start.

// The pane as plain text, every column and row of it.
std::string wholePane(const Session& session) { return session.tmux("capture-pane -p -t main"); }

TEST(OtherTextOnTheTerminal, KeySixClearsAllOfItAndRepaintsTheScreen) {
  Simulator sim({"--fast"});
  Session session({{"FRGCAT_PORT", sim.port()}});
  ASSERT_TRUE(session.waitFor(atMenu, 5000)) << session.last().dump();
  const Capture before = session.capture();
  session.resize(100, 30);
  ASSERT_TRUE(waitUntil([&] { return session.tmux("display-message -p -t main '#{pane_width}'") == "100\n"; }, 2000));
  ASSERT_TRUE(session.waitFor([&](const Capture& c) { return c.dump() == before.dump(); }, 3000));
  writeToPane(session, "\x1b[5;20HBroadcast message from root\x1b[12;85Hstray\x1b[28;3Hbackground job output");
  ASSERT_TRUE(waitUntil([&] { return wholePane(session).find("stray") != std::string::npos; }, 2000));
  session.type("6");
  ASSERT_TRUE(waitUntil(
      [&] {
        const std::string pane = wholePane(session);
        return pane.find("Broadcast") == std::string::npos && pane.find("stray") == std::string::npos &&
               pane.find("background job") == std::string::npos;
      },
      3000))
      << wholePane(session);
  EXPECT_TRUE(session.waitFor([&](const Capture& c) { return c.dump() == before.dump(); }, 2000))
      << session.last().dump();
}

TEST(OtherTextOnTheTerminal, TheStartClearsAllOfALargerTerminal) {
  Simulator sim({"--fast"});
  TempDir dir;
  const std::string socket = "frgcat-large-" + std::to_string(getpid());
  // Text in every corner first, then the program on the same terminal.
  const std::string command = "tmux -L " + socket +
                              " -f /dev/null new-session -d -x 100 -y 30 -s main \"seq -w 1 30 "
                              "| sed 's/.*/&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&/' | cut -c1-99; "
                              "sleep 0.3; FRGCAT_PORT=" +
                              sim.port() + " " + frgcatBinary() + "; sleep 60\"";
  ASSERT_EQ(system(command.c_str()), 0);
  auto pane = [&] { return runCommand("tmux -L " + socket + " capture-pane -p -t main").output; };
  const bool started = waitUntil([&] { return pane().find("Frequency: ") != std::string::npos; }, 5000);
  const std::string shown = pane();
  system(("tmux -L " + socket + " kill-server").c_str());
  ASSERT_TRUE(started) << shown;
  // Nothing of the numbers is left, right of column 80 or below row 25 either.
  EXPECT_EQ(shown.find("2929"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("0101"), std::string::npos) << shown;
}

// ---------------------------------------------------------------------------
// A receiver that stops reading in the middle of Fast up/down (the simulator
// stopped with SIGSTOP, so the pty fills): error 24 once no byte has left for
// a second, not a dead keyboard.

TEST(ReceiverStopsReading, FastUpDownEndsInTwentyFour) {
  TempDir dir;
  Simulator sim({"--fast"});
  Session session({{"FRGCAT_PORT", sim.port()}, {"FRGCAT_TRACE", dir.file("trace")}});
  ASSERT_TRUE(session.waitFor(atMenu, 5000)) << session.last().dump();
  session.type("-");
  ASSERT_TRUE(session.waitForText(22, "Up=8  Down=2  5=Quit")) << session.last().dump();
  ASSERT_EQ(::kill(sim.pid(), SIGSTOP), 0);
  const auto stopped = Steady::now();
  session.sendBytes(std::vector<std::uint8_t>(40000, '8'));  // 200 kB of frames: more than the pty holds
  const std::string error = "error 24 Device timeout: no byte left the transmit buffer within 1000 ms";
  const bool failed = waitUntil([&] { return readFile(dir.file("trace")).find(error) != std::string::npos; }, 20000);
  const long errorMs = msSince(stopped);
  ::kill(sim.pid(), SIGCONT);
  ASSERT_TRUE(failed) << session.capture().dump() << tail(readFile(dir.file("trace")), 5);
  RecordProperty("ms_to_error", static_cast<int>(errorMs));
  // The keys typed on after the error land in the trap's "? ", as typed ahead.
  EXPECT_TRUE(session.waitFor([](const Capture& c) { return c.text(22, 1, 2) == "? " || showsTrap(c, "24"); }))
      << session.last().dump();
  session.keys({"C-c"});
  ASSERT_TRUE(session.waitForText(25, "Hit any key to return to system")) << session.last().dump();
  ASSERT_TRUE(session.typeUntilExit("x"));
  EXPECT_EQ(session.exitStatus(), 1);  // ended from the trap
  EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
}

// ---------------------------------------------------------------------------
// A line typed to column 80 on the trap's "? " row: the band does not scroll
// early, and the cursor waits on that row, shown in column 80.

TEST(LineToColumn80, TheTrapsRowKeepsItsNumberAndTheCursorStaysOnTheRow) {
  Simulator sim({"--silent"});
  Session session({{"FRGCAT_PORT", sim.port()}});
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return showsTrap(c, "24"); }, 6000)) << session.last().dump();
  session.type(std::string(78, '7'));
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return c.text(24, 80, 80) == "7"; }, 3000))
      << session.last().dump();
  EXPECT_TRUE(showsTrap(session.last(), "24")) << session.last().dump();
  const CursorState cursor = session.cursor();
  EXPECT_EQ(cursor.row, 24);
  EXPECT_EQ(cursor.column, 80);
  EXPECT_TRUE(cursor.visible);
}

// ---------------------------------------------------------------------------
// The terminal goes away (its tmux killed): the program ends within 1 s and
// closes the port.
//
// The leak check is off here in the sanitizer build: when the shell that
// leads the terminal's session exits, the kernel sends the program SIGHUP and
// then SIGCONT, and a SIGCONT that lands while the leak checker stops the
// exiting process with ptrace cancels that stop, so the check waits forever.
// Every other end-to-end test checks for leaks.

class TerminalGone : public ::testing::TestWithParam<Place> {};

TEST_P(TerminalGone, ProgramEndsWithinASecondAndClosesThePort) {
  const Place& place = GetParam();
  TempDir dir;
  Simulator sim(place.simArguments);
  Session session({{"FRGCAT_PORT", sim.port()},
                   {"FRGCAT_TRACE", dir.file("trace")},
                   {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}});
  ASSERT_TRUE(reach(session, place)) << session.last().dump();
  const bool heldBefore = holds(session, sim.device());
  const auto killed = Steady::now();
  session.kill();
  EXPECT_TRUE(waitUntil([&] { return !session.programRunning(); }, 3000));
  const long endMs = msSince(killed);
  EXPECT_LT(endMs, 1000);
  RecordProperty("ms_to_end", static_cast<int>(endMs));
  expectPortClosedAfter(session, readFile(dir.file("trace")), "stopped by signal ", heldBefore);
}

INSTANTIATE_TEST_SUITE_P(Places, TerminalGone, ::testing::Values(kWait, kMenu, kLineInput, kDialogue, kTrap),
                         [](const ::testing::TestParamInfo<Place>& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------
// The terminal shrunk to 60x20 and back: a full, correct repaint.

bool sameScreen(const Capture& a, const Capture& b) {
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const ShownCell& x = a.cell(row, column);
      const ShownCell& y = b.cell(row, column);
      if (x.character != y.character || x.foreground != y.foreground || x.background != y.background) return false;
    }
  return true;
}

const Place kMode{"Mode", {"--fast"}, "5", 22, "4 LSB"};
const Place kInterface{"Interface", {"--fast"}, "I", 24, "Press ENTER...? "};

struct Resize {
  Place place;
  std::vector<std::string> typed;  // typed once there (send-keys names in braces)
  std::vector<std::string> leave;  // then, after the resize, what leaves the place
  bool leavesToMenu;               // else to the trap of a fresh pass
};

void PrintTo(const Resize& r, std::ostream* os) { *os << r.place.name; }

// The same cells, and the cursor where it is when it shows.
bool sameView(Session& session, const Capture& screen, const CursorState& cursor) {
  if (!sameScreen(session.last(), screen)) return false;
  const CursorState now = session.cursor();
  return now.visible == cursor.visible && (!now.visible || (now.row == cursor.row && now.column == cursor.column));
}

class TerminalResized : public ::testing::TestWithParam<Resize> {};

// Waits until the program has taken every key (defined with the key floods).
bool settles(Session& session, int timeoutMs);

TEST_P(TerminalResized, ShrunkAndBackGivesTheSameScreenAndDrawingGoesOn) {
  const Resize& r = GetParam();
  Simulator sim(r.place.simArguments);
  Session session({{"FRGCAT_PORT", sim.port()}});
  ASSERT_TRUE(reach(session, r.place)) << session.last().dump();
  session.play(r.typed);
  ASSERT_TRUE(settles(session, 5000)) << session.last().dump();  // every key taken, the screen still
  const Capture before = session.capture();
  const CursorState cursorBefore = session.cursor();

  const auto paneSize = [&] { return session.tmux("display-message -p -t main '#{pane_width}x#{pane_height}'"); };
  session.resize(60, 20);
  EXPECT_TRUE(waitUntil([&] { return paneSize() == "60x20\n"; }, 3000)) << paneSize();
  EXPECT_TRUE(session.programRunning());
  session.resize(80, 25);
  EXPECT_EQ(paneSize(), "80x25\n");
  EXPECT_TRUE(session.waitFor([&](const Capture&) { return sameView(session, before, cursorBefore); }, 3000))
      << "before:\n"
      << before.dump() << "after:\n"
      << session.last().dump();

  // What is drawn next lands where it belongs on the repainted screen.
  session.play(r.leave);
  if (r.leavesToMenu) {
    EXPECT_TRUE(session.waitFor([](const Capture& c) { return atMenu(c) && shownFrequency(c) == "14200.00"; }, 4000))
        << session.last().dump();
    Simulator other(r.place.simArguments);
    Session fresh({{"FRGCAT_PORT", other.port()}});  // the menu as a terminal never resized shows it
    ASSERT_TRUE(fresh.waitFor(atMenu, 4000)) << fresh.last().dump();
    EXPECT_TRUE(sameScreen(session.capture(), fresh.capture())) << session.capture().dump();
  } else {  // the trap again, on a fresh pass: the typed line gone
    EXPECT_TRUE(session.waitFor(
        [](const Capture& c) { return showsTrap(c, "24") && c.row(24) == "? " + std::string(78, ' '); }, 6000))
        << session.last().dump();
  }
  EXPECT_FALSE(session.exited());
}

INSTANTIATE_TEST_SUITE_P(Places, TerminalResized,
                         ::testing::Values(Resize{kMenu, {}, {"0"}, true},
                                           Resize{kLineInput, {"70"}, {"{Escape}", "14200", "{Enter}"}, true},
                                           Resize{kDialogue, {}, {"5"}, true}, Resize{kMode, {}, {"5"}, true},
                                           Resize{kInterface, {}, {"{Enter}", "{Enter}", "{Enter}"}, true},
                                           Resize{kTrap, {"12"}, {"{Enter}"}, false}),
                         [](const ::testing::TestParamInfo<Resize>& param) {
                           return std::string(param.param.place.name);
                         });

// ---------------------------------------------------------------------------
// Keys typed ahead: each command's frame reaches the receiver whole, even
// straight after a frame with its line end.

struct TypedAhead {
  const char* name;
  std::vector<std::string> simArguments;
  std::string keys;  // typed at once
  std::vector<std::string> frames;
  std::map<std::string, std::string> state;
};

void PrintTo(const TypedAhead& t, std::ostream* os) { *os << t.name; }

class KeysTypedAhead : public ::testing::TestWithParam<TypedAhead> {};

TEST_P(KeysTypedAhead, EveryFrameReachesTheReceiverWhole) {
  const TypedAhead& t = GetParam();
  Simulator sim(t.simArguments);
  Session session({{"FRGCAT_PORT", sim.port()}});
  ASSERT_TRUE(session.waitFor(atMenu, 4000)) << session.last().dump();
  session.tmux("send-keys -t main -l " + t.keys);
  EXPECT_TRUE(waitUntil([&] { return sim.frames().size() >= t.frames.size(); }, 6000)) << sim.log();
  EXPECT_TRUE(session.waitFor(atMenu, 4000)) << session.last().dump();
  EXPECT_EQ(trapNumber(session.last()), "");
  ASSERT_TRUE(session.everyKeyActedOn(4000)) << session.last().dump();
  EXPECT_EQ(sim.frames(), t.frames) << sim.log();
  EXPECT_EQ(receiverSawOtherThanWholeFrames(sim.log()), "") << sim.log();
  const auto state = sim.state();
  for (const auto& [key, value] : t.state) EXPECT_EQ(state.at(key), value) << key;
}

constexpr const char* kStatus = "00 00 00 00 10";

INSTANTIATE_TEST_SUITE_P(
    Keys, KeysTypedAhead,
    ::testing::Values(
        TypedAhead{"ModeThenLock", {}, "557", {kStatus, "00 00 00 01 0C", "00 00 00 01 04"}, {{"lock", "1"}}},
        TypedAhead{"ModeThenMegahertz",
                   {},
                   "54-85",
                   {kStatus, "00 00 00 00 0C", "00 00 01 00 07", kStatus},
                   {{"mode", "0"}, {"frequency", "1520000"}}},
        TypedAhead{"UpdateTwiceFromAFastReceiver", {"--fast"}, "00", {kStatus, kStatus, kStatus}, {}}),
    [](const ::testing::TestParamInfo<TypedAhead>& param) { return std::string(param.param.name); });

// A stop straight after a mode frame and its line end, and the next program
// started as soon as this one has gone: its first frame must not be read
// together with the lone line end, which the receiver ends only after 100 ms.
TEST(StopAfterALineEnd, TheNextProgramsFirstFrameIsReadWhole) {
  Simulator sim;
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE(run);
    Session session({{"FRGCAT_PORT", sim.port()}});
    ASSERT_TRUE(session.waitFor(atMenu, 4000)) << session.last().dump();
    const std::size_t before = sim.frames().size();
    session.tmux("send-keys -t main -l 55");  // USB: the mode frame and its line end
    ASSERT_TRUE(waitUntil(
        [&] {
          const std::vector<std::string> frames = sim.frames();
          return frames.size() > before && frames.back() == "00 00 00 01 0C";
        },
        4000))
        << sim.log();
    const pid_t program = session.programPid();
    ASSERT_EQ(::kill(program, SIGTERM), 0);
    for (int waited = 0; session.programRunning() && waited < 2000; ++waited) usleep(1000);
    const CommandRun list = runCommand("FRGCAT_PORT=" + sim.port() + " " + frgcatBinary() + " --list-memory 2>&1");
    EXPECT_TRUE(WIFEXITED(list.status) && WEXITSTATUS(list.status) == 0) << list.output;
  }
  EXPECT_EQ(receiverSawOtherThanWholeFrames(sim.log()), "") << sim.log();
}

// ---------------------------------------------------------------------------
// 20 000 random key bytes at the menu and in each dialogue: no crash, the
// program still answers, and Q ends it.

struct Flood {
  Place place;
  std::vector<std::uint8_t> keptOut;  // besides Ctrl+C and Q: bytes that would leave the dialogue
  unsigned seed;
};

void PrintTo(const Flood& f, std::ostream* os) { *os << f.place.name; }

std::vector<std::uint8_t> randomKeys(std::size_t count, unsigned seed, const std::vector<std::uint8_t>& keptOut) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::uint8_t> keys;
  while (keys.size() < count) {
    const auto b = static_cast<std::uint8_t>(byte(generator));
    // Ctrl+C and Q end the program by design, and Ctrl+Z suspends it.
    if (b == 0x03 || b == 0x1a || b == 'Q' || b == 'q') continue;
    if (std::find(keptOut.begin(), keptOut.end(), b) != keptOut.end()) continue;
    keys.push_back(b);
  }
  return keys;
}

// Waits until the program has taken every key: none waits in the terminal,
// and the screen and the program's CPU time stay as they are for a while.
bool settles(Session& session, int timeoutMs) {
  std::string screen;
  long ticks = -1;
  int still = 0;
  return waitUntil(
      [&] {
        usleep(150000);
        const std::string now = session.capture().dump();
        const long t = session.cpuTicks();
        still = (session.pendingInput() == 0 && now == screen && t - ticks <= 1) ? still + 1 : 0;
        screen = now;
        ticks = t;
        return still >= 4;
      },
      timeoutMs);
}

// Back to the menu from wherever the keys left the program.
bool backToMenu(Session& session) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (session.waitFor(atMenu, 1500)) return true;
    const Capture c = session.last();
    if (c.row(22).find("5=Quit") != std::string::npos) session.type("5");
    else session.keys({"Escape", "Enter"});
  }
  return session.waitFor(atMenu, 1500);
}

class RandomKeys : public ::testing::TestWithParam<Flood> {};

TEST_P(RandomKeys, NoCrashStillAnswersAndQEnds) {
  const Flood& f = GetParam();
  TempDir dir;
  const std::string port = dir.file("port");
  auto sim = std::make_unique<Simulator>(f.place.simArguments, port);
  Session session({{"FRGCAT_PORT", port}, {"FRGCAT_TRACE", dir.file("trace")}});
  ASSERT_TRUE(reach(session, f.place)) << session.last().dump();
  if (f.place.simArguments != std::vector<std::string>{"--fast"}) {
    sim.reset();  // the trap was reached through silence; what follows needs answers
    sim = std::make_unique<Simulator>(std::vector<std::string>{"--fast"}, port);
  }
  RecordProperty("seed", static_cast<int>(f.seed));
  const auto start = Steady::now();
  const long ticksBefore = session.cpuTicks();
  session.sendBytes(randomKeys(20000, f.seed, f.keptOut));
  ASSERT_TRUE(settles(session, 40000)) << session.last().dump();
  RecordProperty("ms_to_settle", static_cast<int>(msSince(start)));
  RecordProperty("ticks_for_the_keys", static_cast<int>(session.cpuTicks() - ticksBefore));
  RecordProperty("frames_received", static_cast<int>(sim->frames().size()));
  ASSERT_TRUE(session.programRunning()) << session.capture().dump();
  EXPECT_LE(ticksWhileIdle(session), kIdleTicks);

  ASSERT_TRUE(backToMenu(session)) << session.last().dump();
  // The receiver reads a frame that starts within 100 ms of the status
  // request's lone line end as one with it; a fast receiver makes that gap short.
  usleep(300000);
  const auto requests = [&] {
    const std::vector<std::string> frames = sim->frames();
    return std::count(frames.begin(), frames.end(), "00 00 00 00 10");
  };
  const auto asked = requests();
  session.type("0");
  EXPECT_TRUE(waitUntil([&] { return requests() == asked + 1; }, 3000));
  // The band shows what the receiver holds, however the keys tuned it.
  const long units = std::atol(sim->state().at("frequency").c_str());
  char expected[32];
  std::snprintf(expected, sizeof expected, "%5ld.%02ld", units / 100, units % 100);
  const std::string frequency = expected;
  ASSERT_TRUE(session.waitFor([&](const Capture& c) { return atMenu(c) && shownFrequency(c) == frequency; }, 4000))
      << session.last().dump() << "receiver:\n"
      << tail(sim->log(), 30) << "trace:\n"
      << tail(readFile(dir.file("trace")), 30);
  EXPECT_EQ(trapNumber(session.last()), "");
  session.type("Q");
  ASSERT_TRUE(session.waitExit());
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
  EXPECT_EQ(framesNotWhole(readFile(dir.file("trace"))), "");
  EXPECT_EQ(receiverSawOtherThanWholeFrames(sim->log()), "");
}

const std::vector<std::uint8_t> kLineEnds{0x0D, 0x0A};

INSTANTIATE_TEST_SUITE_P(
    Places, RandomKeys,
    ::testing::Values(Flood{kMenu, {}, 1},
                      // The menu's own keys only: no line input or restart to end up in.
                      Flood{{"MenuSingleKeys", {"--fast"}, "", 22, "Frequency: "},
                            {'/', '*', '3', 'I', 'i', '0', '1', '2', '-', '4'},
                            10},
                      Flood{kLineInput, kLineEnds, 2},
                      Flood{{"Recall", {"--fast"}, "*", 22, "Channel? (ENTER for main menu)? "}, kLineEnds, 3},
                      Flood{{"Store", {"--fast"}, "3", 22, "Channel? "}, kLineEnds, 4}, Flood{kDialogue, {'5'}, 5},
                      Flood{{"FineTuning", {"--fast"}, "4", 22, "6=Up 4=Down  5=Quit"}, {'5'}, 6}, Flood{kMode, {}, 7},
                      Flood{kInterface, kLineEnds, 8}, Flood{kTrap, kLineEnds, 9}),
    [](const ::testing::TestParamInfo<Flood>& param) { return std::string(param.param.place.name); });

}  // namespace
}  // namespace frgcat::e2e
