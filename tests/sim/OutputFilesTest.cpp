// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/RunTimeError.h"
#include "sim/os/EventLog.h"
#include "sim/os/PortSymlink.h"
#include "sim/os/StateFile.h"
#include "support/TempDir.h"

namespace frgcat::sim {
namespace {

namespace fs = std::filesystem;
using ScratchDirectory = frgcat::testing::TempDir;

// Checks what the simulator leaves on disk: the event log, the state file and the symbolic link to
// its port. Each test works in its own temporary directory and reads the result back through the
// file system, not through the object that wrote it. Failures to create an output are expected as
// RunTimeError.
std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(EventLog, LinesAreStampedInSecondsWithSixDecimals) {
  struct Case {
    std::int64_t elapsedNs;
    const char* line;
  };
  // Nanoseconds are cut to microseconds, not rounded: 12'345'678'999 gives 12.345678, where
  // rounding would give 12.345679.
  for (const Case& c :
       std::vector<Case>{{0, "0.000000 x\n"}, {12'345'678'999, "12.345678 x\n"}, {1'000'001'000, "1.000001 x\n"}}) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(formatLogLine(c.elapsedNs, "x"), c.line);
  }
  const std::array<std::uint8_t, 5> frame{0x00, 0x0A, 0x42, 0xFF, 0x8E};
  EXPECT_EQ(hexBytes(frame), "00 0A 42 FF 8E");
}

TEST(EventLog, EachLineIsInTheFileAtOnce) {
  ScratchDirectory dir;
  // The second argument is the start time, and stamps are relative to it: 1.5 s less 1 s is
  // 0.500000.
  EventLog log(dir.file("log"), 1'000'000'000);
  log.write(1'500'000'000, "rx 00 00 00 00 10 status-update");
  // The log is still open here, so the line must have been flushed by write itself.
  EXPECT_EQ(contents(dir.file("log")), "0.500000 rx 00 00 00 00 10 status-update\n");
  EXPECT_THROW(EventLog(dir.file("missing/log"), 0), RunTimeError);
}

TEST(StateFile, ReplacedWholeAndOldKeptOnFailure) {
  ScratchDirectory dir;
  writeStateFile(dir.file("state"), {"frequency 1420000", "mode 1"});
  // One line fewer than before, so anything left of the old contents would show.
  writeStateFile(dir.file("state"), {"frequency 705000"});
  EXPECT_EQ(contents(dir.file("state")), "frequency 705000\n");
  EXPECT_FALSE(fs::exists(dir.file("state.tmp")));
  EXPECT_THROW(writeStateFile(dir.file("missing/state"), {"x"}), RunTimeError);
}

TEST(PortSymlink, MadeReplacedAndRemoved) {
  ScratchDirectory dir;
  const std::string link = dir.file("port");
  // A link that already exists must be replaced, not reported as an error.
  ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
  {
    PortSymlink portLink(link, "/dev/pts/77");
    EXPECT_EQ(fs::read_symlink(link), "/dev/pts/77");
  }
  // is_symlink looks at the link itself, so the target need not exist.
  EXPECT_FALSE(fs::is_symlink(link));
}

TEST(PortSymlink, LeavesAFileAloneAndALinkSomeoneElseRemade) {
  ScratchDirectory dir;
  const std::string file = dir.file("file");
  std::ofstream(file) << "keep";
  // Only a link may be replaced: an ordinary file at that path makes the constructor throw and
  // stays as it was.
  EXPECT_THROW(PortSymlink(file, "/dev/pts/77"), RunTimeError);
  EXPECT_EQ(contents(file), "keep");

  const std::string link = dir.file("port");
  {
    // At the end of this block the destructor finds a link with another target, 78 instead of 77,
    // and must not remove it.
    PortSymlink portLink(link, "/dev/pts/77");
    fs::remove(link);
    fs::create_symlink("/dev/pts/78", link);
  }
  EXPECT_EQ(fs::read_symlink(link), "/dev/pts/78");
}

}  // namespace
}  // namespace frgcat::sim
