#include "link/Trace.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "link/PosixSerialDevice.h"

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
  trace.bytes("rx", frame, 0);  // nothing: no line
  const std::vector<std::string> lines = events();  // read while the trace is still open
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "error 24 Device timeout: DSR not raised within 10000 ms");
  EXPECT_EQ(lines[2], "tx 00 00 00 00 10 0D");
}

TEST_F(TraceTest, AppendsToWhatIsThere) {
  { Trace(path).event("first run"); }
  { Trace(path).event("second run"); }
  const std::vector<std::string> lines = events();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "first run");
  EXPECT_EQ(lines[3], "second run");
}

TEST_F(TraceTest, AFileThatCannotBeOpenedLeavesTheTraceOff) {
  Trace trace("/nonexistent-dir/trace");
  EXPECT_FALSE(trace.enabled());
  trace.event("ignored");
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
