// SPDX-License-Identifier: GPL-3.0-or-later
// The watch's log on disk: made with its header, gone on with under the same
// header, a last row cut short dropped, another header refused; the picture
// drawn from it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "scan/WatchLog.h"
#include "scan/WatchPlot.h"
#include "support/TempDir.h"

namespace frgcat {
namespace {

// Exercises WatchLog on real files in a temporary directory, then watchPlot on log text built in
// memory. The log is opened first, which checks or repairs what is on disk, and rows are appended
// after that; the tests then compare the file byte for byte. The header is kept here without its
// line end, which the log writes itself.
const std::string kHeader = "utc,frequency_khz,meter,strength_db";

struct WatchLogTest : ::testing::Test {
  // Has to stay above dir: members are initialised in the order declared, and dir takes its path
  // from this one.
  testing::TempDir made{"watchlog"};
  std::string dir = made.path();
  std::string read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The temporary stream is closed at the end of the statement, so the text is on file before the
  // next line runs. Any earlier content is replaced, which lets one path serve several cases.
  void write(const std::string& path, const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
};

TEST_F(WatchLogTest, ANewLogHasItsHeaderAndARestartGoesOnUnderIt) {
  const std::string path = dir + "/w.csv";
  {
    // The inner block destroys this log before the next one opens the same path, as a restart
    // would.
    WatchLog log(path, kHeader);
    ASSERT_EQ(log.open(), "");
    ASSERT_EQ(log.append("2026-12-31T18:00:00Z,5000.00,200,33\n"), "");
  }
  WatchLog again(path, kHeader);
  ASSERT_EQ(again.open(), "");
  EXPECT_EQ(again.droppedBytes(), 0u);
  ASSERT_EQ(again.append("2026-12-31T18:01:00Z,5000.00,190,28\n"), "");
  EXPECT_EQ(read(path), kHeader + "\n2026-12-31T18:00:00Z,5000.00,200,33\n2026-12-31T18:01:00Z,5000.00,190,28\n");
}

TEST_F(WatchLogTest, ALastRowCutShortIsDroppedAndAnotherHeaderRefused) {
  const std::string cut = dir + "/cut.csv";
  write(cut, kHeader + "\n2026-12-31T18:00:00Z,5000.00,200,33\n2026-12-31T18:01:00Z,50");
  WatchLog log(cut, kHeader);
  ASSERT_EQ(log.open(), "");
  // The unfinished row "2026-12-31T18:01:00Z,50" is 20 characters of time, a comma and two digits:
  // 23 bytes.
  EXPECT_EQ(log.droppedBytes(), 23u);
  ASSERT_EQ(log.append("2026-12-31T18:02:00Z,5000.00,180,23\n"), "");
  EXPECT_EQ(read(cut), kHeader + "\n2026-12-31T18:00:00Z,5000.00,200,33\n2026-12-31T18:02:00Z,5000.00,180,23\n");

  // A header that merely begins like the expected one, or stops short of it, is refused too; the
  // short one is not treated as a cut row to drop.
  for (const std::string& other : {std::string("channel,frequency_khz,mode,filter,name\n"), kHeader + ",station\n",
                                   std::string("utc,frequency_khz")}) {
    const std::string path = dir + "/other.csv";
    write(path, other);
    WatchLog wrong(path, kHeader);
    EXPECT_NE(wrong.open().find("has another header"), std::string::npos) << other;
    EXPECT_TRUE(wrong.wrongHeader());
    EXPECT_EQ(read(path), other);  // left as it was
  }
  WatchLog folder(dir, kHeader);
  EXPECT_NE(folder.open(), "");
  // A directory cannot be opened as a log, but that failure must stay distinct from a header
  // mismatch.
  EXPECT_FALSE(folder.wrongHeader());
}

TEST_F(WatchLogTest, ThePictureHasALineAFrequencyBrokenAtAGap) {
  const std::string svg = watchPlot(kHeader +
                                    "\n"
                                    "2026-12-31T18:00:00Z,5000.00,200,33\n"
                                    "2026-12-31T18:00:00Z,10000.00,100,-6\n"
                                    "2026-12-31T18:01:00Z,5000.00,190,28\n"
                                    "2026-12-31T18:02:00Z,5000.00,180,23\n"
                                    "2026-12-31T18:09:00Z,5000.00,170,18\n"  // after a gap of 7 minutes
                                    "2026-12-31T18:10:00Z,5000.00,160,13\n"
                                    "not a row\n");
  std::size_t series = 0;
  for (std::size_t at = svg.find("class=\"series\" data-frequency=\"5000.00\""); at != std::string::npos;
       at = svg.find("class=\"series\" data-frequency=\"5000.00\"", at + 1))
    ++series;
  // The readings at 18:00, 18:01 and 18:02 form one line and those at 18:09 and 18:10 another. The
  // line that is not a row is passed over.
  EXPECT_EQ(series, 2u);
  EXPECT_NE(svg.find("data-frequency=\"10000.00\""), std::string::npos);
  EXPECT_NE(svg.find(">10000.00 kHz</text>"), std::string::npos);
  EXPECT_NE(svg.find("2026-12-31 18:00 to 2026-12-31 18:10 UTC"), std::string::npos) << svg;
  // A log with a header and no rows still gives a picture, with a note in it.
  EXPECT_NE(watchPlot(kHeader + "\n").find("no readings yet"), std::string::npos);
}

}  // namespace
}  // namespace frgcat
