// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "link/PosixSerialDevice.h"
#include "link/Trace.h"

namespace frgcat {
namespace {

class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (std::filesystem::temp_directory_path() / "frgcat-trace-XXXXXX").string();
    const int fd = mkstemp(name.data());
    ASSERT_GE(fd, 0);
    ::close(fd);
    path = name;
  }
  void TearDown() override { ::unlink(path.c_str()); }
  // "[    0.012] ": seconds since the trace began, three decimals, at least nine wide.
  static bool stamped(const std::string& line) {
    const std::size_t close = line.find("] ");
    if (line.empty() || line[0] != '[' || close == std::string::npos || close < 10) return false;
    const std::string seconds = line.substr(1, close - 1);
    const std::size_t first = seconds.find_first_not_of(' ');
    const std::size_t point = seconds.size() - 4;
    if (first == std::string::npos || first >= point || seconds[point] != '.') return false;
    for (std::size_t i = first; i < seconds.size(); ++i)
      if (i != point && (seconds[i] < '0' || seconds[i] > '9')) return false;
    return true;
  }
  // The lines written so far, without their time stamps; every line must have one.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      EXPECT_TRUE(stamped(line)) << line;
      const std::size_t close = line.find("] ");
      out.push_back(close == std::string::npos ? line : line.substr(close + 2));
    }
    return out;
  }

  std::string path;
};

TEST_F(TraceTest, WritesStampedLinesAtOnce) {
  Trace trace(path);
  ASSERT_TRUE(trace.enabled());
  trace.event("error 24 Device timeout: DSR not raised within 10000 ms");
  const std::uint8_t frame[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x0D};
  trace.bytes("tx", frame, sizeof frame);
  trace.bytes("rx", frame, 0);                      // nothing: no line
  const std::vector<std::string> lines = events();  // read while the trace is still open
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "error 24 Device timeout: DSR not raised within 10000 ms");
  EXPECT_EQ(lines[2], "tx 00 00 00 00 10 0D");
}

double monotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Each run's block starts with its start on the wall clock and on
// CLOCK_MONOTONIC, so that runs appended to one file can be told apart and
// lined up with other logs.
// "2026-12-24T17:40:50", UTC: in this form later is also greater.
std::string utcNow() {
  const time_t now = time(nullptr);
  tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  return text;
}

TEST_F(TraceTest, AppendsToWhatIsThereEachRunFromItsOwnStart) {
  const std::string wallBefore = utcNow();
  const double before = monotonicNow();
  { Trace(path).event("first run"); }
  { Trace(path).event("second run"); }
  const double after = monotonicNow();
  const std::string wallAfter = utcNow();
  const std::vector<std::string> lines = events();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "first run");
  EXPECT_EQ(lines[3], "second run");
  const std::regex start(
      R"(trace started, pid (\d+), at (\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)\.\d{3}Z, monotonic (\d+\.\d{6}))");
  double previous = before;
  for (const std::string& line : {lines[0], lines[2]}) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, start)) << line;
    EXPECT_EQ(match[1].str(), std::to_string(getpid()));
    EXPECT_GE(match[2].str(), wallBefore);
    EXPECT_LE(match[2].str(), wallAfter);
    const double monotonic = std::stod(match[3].str());
    EXPECT_GE(monotonic, previous - 1e-6);
    EXPECT_LE(monotonic, after + 1e-6);
    previous = monotonic;
  }
}

TEST_F(TraceTest, AFileThatCannotBeOpenedLeavesTheTraceOff) {
  Trace trace("/nonexistent-dir/trace");
  EXPECT_FALSE(trace.enabled());
  trace.event("ignored");
}

TEST_F(TraceTest, AFifoWithoutAReaderLeavesTheTraceOffAtOnce) {
  ::unlink(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  Trace trace(path);  // before: blocked here for good
  EXPECT_FALSE(trace.enabled());
  EXPECT_EQ(trace.problem(), "frgcat: trace " + path + ": No such device or address (trace off)");
}

// Lines that cannot be written are dropped and counted, and what is written
// is whole lines only: a FIFO whose reader never reads, /dev/full, a file that
// reaches the size limit in the middle of a line.
TEST_F(TraceTest, WhatCannotBeWrittenIsDroppedWholeAndCounted) {
  ::unlink(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  {
    Trace trace(path);
    ASSERT_TRUE(trace.enabled());
    const std::vector<std::uint8_t> block(292, 0xA5);
    for (int i = 0; i < 400; ++i) trace.bytes("rx", block.data(), block.size());  // 350 kB: more than a pipe holds
    EXPECT_GT(trace.lost(), 0);
    EXPECT_NE(trace.problem().find(" lines not written (Resource temporarily unavailable)"), std::string::npos)
        << trace.problem();
  }
  std::string piped;
  char buffer[65536];
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) piped.append(buffer, static_cast<std::size_t>(n));
  ::close(reader);
  ASSERT_FALSE(piped.empty());
  EXPECT_EQ(piped.back(), '\n');
  std::string rxLine = "rx";
  for (int i = 0; i < 292; ++i) rxLine += " A5";
  std::size_t begin = piped.find('\n') + 1;  // after the start line
  int whole = 0;
  for (std::size_t end; (end = piped.find('\n', begin)) != std::string::npos; begin = end + 1, ++whole) {
    const std::size_t text = piped.find("] ", begin) + 2;
    ASSERT_EQ(piped.substr(text, end - text), rxLine) << "line " << whole;
  }
  EXPECT_GT(whole, 0);

  Trace full("/dev/full");
  ASSERT_TRUE(full.enabled());
  full.event("lost");
  EXPECT_EQ(full.lost(), 2);  // the start line and this one
  EXPECT_EQ(full.problem(), "frgcat: trace /dev/full: 2 lines not written (No space left on device)");
}

TEST_F(TraceTest, ALineCutByTheFileSizeLimitIsTakenBack) {
  void (*before)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  {
    Trace trace(path);
    trace.event("first");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    const off_t size = info.st_size;
    rlimit limit = saved;
    limit.rlim_cur = static_cast<rlim_t>(size + 20);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    trace.event("a line longer than the twenty bytes left");
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(trace.lost(), 1);
    EXPECT_NE(trace.problem().find("1 line not written (File too large)"), std::string::npos) << trace.problem();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, before);
  const std::vector<std::string> lines = events();  // every line whole and stamped
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "first");
}

TEST_F(TraceTest, ThePortTracesItsSettingsBytesAndLineChangesOnly) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  termios raw{};
  ASSERT_EQ(tcgetattr(master, &raw), 0);
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(master, TCSANOW, &raw), 0);
  const std::string slave = ptsname(master);
  {
    Trace trace(path);
    PosixSerialDevice device(slave, trace);
    device.open();
    for (int i = 0; i < 100; ++i) device.modemLines();  // a long wait must not flood the file
    const std::uint8_t frame[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x0D};
    ASSERT_EQ(device.write(frame, sizeof frame), sizeof frame);
    device.close();
  }
  ::close(master);
  const std::vector<std::string> expected = {
      "open " + slave + " 4800 8N2 raw",
      "no modem lines: CTS DSR DCD counted raised",
      "CTS up DSR up DCD up",
      "tx 00 00 00 00 10 0D",
      "close " + slave,
  };
  std::vector<std::string> lines = events();
  ASSERT_FALSE(lines.empty());
  lines.erase(lines.begin());  // the start line
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace frgcat
