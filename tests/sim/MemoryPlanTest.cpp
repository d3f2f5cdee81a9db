// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "sim/InputFiles.h"
#include "sim/MemoryPlan.h"
#include "sim/model/StateReport.h"
#include "support/TempDir.h"

namespace frgcat::sim {
namespace {

// Follows a memory plan from its CSV text to the receiver's state, then through the loader that
// reads plan and dial script from disk. The parser turns rows into channel records,
// applyMemoryPlan puts these into a ReceiverState, and describeState lists the result as text to
// compare. A record is a frequency in units of 10 Hz and one number that stands for mode and
// filter together. Errors come back as strings, and an empty string means success.
constexpr const char* Header = "channel,frequency_khz,mode,filter,name\n";

TEST(MemoryPlan, RowsOfEveryModeAndFilter) {
  // The name may be empty, but its comma must be there. Quotes keep "QRP, calling" one field, and
  // blanks around fields are dropped.
  const ParsedPlan parsed = parseMemoryPlan(std::string("# my plan\n") + Header +
                                            "1,7050.00,LSB,wide,40 m\n"
                                            "2,14200.00,USB,wide,\n"
                                            "3,3560.00,CW,wide,\"QRP, calling\"\n"
                                            "4,3560.00,CW,narrow,\n"
                                            "# the broadcasters\n"
                                            "5,6000.00,AM,wide,\n"
                                            "\n"
                                            "6,9410.5,AM,narrow,\r\n"
                                            " 52 , 29600 , FM , wide , edge\n"
                                            "VFO,10000.00,AM,wide,\n");
  ASSERT_EQ(parsed.error, "");
  // The VFO row fills its own record and is not listed among the channels.
  EXPECT_EQ(parsed.plan.vfo, (ChannelRecord{1'000'000, 4}));
  // Mode and filter share one code: LSB 0, USB 1, CW wide 2, CW narrow 3, AM wide 4, AM narrow 5,
  // FM 6. 9410.5 kHz becomes 941'050. The name is not part of the record.
  EXPECT_EQ(parsed.plan.channels, (std::vector<std::pair<int, ChannelRecord>>{{1, {705'000, 0}},
                                                                              {2, {1'420'000, 1}},
                                                                              {3, {356'000, 2}},
                                                                              {4, {356'000, 3}},
                                                                              {5, {600'000, 4}},
                                                                              {6, {941'050, 5}},
                                                                              {52, {2'960'000, 6}}}));
  EXPECT_EQ(parseMemoryPlan(Header).error, "") << "a plan with no channels";
}

TEST(MemoryPlan, BadRowsAreNamedByLine) {
  struct Case {
    const char* row;
    const char* error;
  };
  const std::vector<Case> cases{
      {"53,7050.00,LSB,wide,", "line 2: bad channel 53 (1 to 52 or VFO)"},
      {"0,7050.00,LSB,wide,", "line 2: bad channel 0 (1 to 52 or VFO)"},
      {"vfo,7050.00,LSB,wide,", "line 2: bad channel vfo (1 to 52 or VFO)"},
      {",7050.00,LSB,wide,", "line 2: bad channel  (1 to 52 or VFO)"},
      {"5,31000.00,LSB,wide,", "line 2: bad frequency 31000.00 (kHz, 50 to 30000, up to two decimals)"},
      {"5,49.99,LSB,wide,", "line 2: bad frequency 49.99 (kHz, 50 to 30000, up to two decimals)"},
      {"5,7050.001,LSB,wide,", "line 2: bad frequency 7050.001 (kHz, 50 to 30000, up to two decimals)"},
      {"5,7050.00,XM,wide,", "line 2: unknown mode XM"},
      {"5,7050.00,lsb,wide,", "line 2: unknown mode lsb"},
      {"5,7050.00,AM,medium,", "line 2: unknown filter medium"},
      {"5,7050.00,USB,narrow,", "line 2: USB has no narrow filter"},
      {"5,7050.00,FM,narrow,", "line 2: FM has no narrow filter"},
      {"5,7050.00,LSB,wide", "line 2: short row: five fields needed"},
      {"5,7050.00", "line 2: short row: five fields needed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const ParsedPlan parsed = parseMemoryPlan(std::string(Header) + c.row + "\n");
    EXPECT_EQ(parsed.error, c.error);
    // A refused text must leave the plan as default constructed, with no half-read rows in it.
    EXPECT_EQ(parsed.plan, MemoryPlan{});
  }
  // Comment lines are skipped but still counted: the header is 1, channel 7 is 2, the comment 3
  // and the repeat 4.
  EXPECT_EQ(parseMemoryPlan(std::string(Header) + "7,7050.00,LSB,wide,\n# again\n7,7000.00,LSB,wide,\n").error,
            "line 4: channel 7 given twice");
  EXPECT_EQ(parseMemoryPlan("").error, "no header \"channel,frequency_khz,mode,filter,name\"");
  // The first line that is not a comment must be the header, and a channel row there is not taken
  // as data.
  EXPECT_EQ(parseMemoryPlan("# only a comment\n1,7050.00,LSB,wide,\n").error,
            "line 2: the header must be \"channel,frequency_khz,mode,filter,name\"");
  EXPECT_EQ(parseMemoryPlan("channel,frequency,mode,filter,name\n").error,
            "line 1: the header must be \"channel,frequency_khz,mode,filter,name\"");
}

TEST(MemoryPlan, AppliedPlanIsTheStateAtStart) {
  ReceiverState state(1'420'000);
  // The plan's VFO record replaces the frequency given to the constructor, so 600000 and mode 5
  // show up both as the current state and as the vfo line.
  applyMemoryPlan(state, MemoryPlan{ChannelRecord{600'000, 5}, {{3, {705'000, 3}}, {52, {2'960'000, 6}}}});
  // Only the two filled channels get a memory line.
  EXPECT_EQ(describeState(state),
            (std::vector<std::string>{"frequency 600000", "mode 5", "lock 0", "operation vfo", "channel 1",
                                      "vfo 600000 5", "pacing 0", "memory 3 705000 3", "memory 52 2960000 6"}));
}

TEST(InputFiles, BadFilesAreNamedWithTheirLine) {
  frgcat::testing::TempDir dir;
  // The stream is a temporary, so the file is written out and closed at the end of that statement,
  // before the loader opens it.
  const auto write = [&dir](const std::string& name, const std::string& text) {
    std::ofstream(dir.file(name)) << text;
    return dir.file(name);
  };
  SimOptions good;
  good.memoryPath = write("plan.csv", std::string(Header) + "9,7050.00,CW,narrow,\n");
  good.dialScriptPath = write("dial", "0.5 7000\n1 meter 0x40\n");
  ASSERT_EQ(loadInputFiles(good), "");
  // The loader puts the parsed plan and steps into the same options object that named the paths.
  EXPECT_EQ(good.memoryPlan.channels, (std::vector<std::pair<int, ChannelRecord>>{{9, {705'000, 3}}}));
  EXPECT_EQ(good.dialScript.size(), 2u);

  SimOptions badPlan;
  badPlan.memoryPath = write("bad.csv", std::string(Header) + "53,7050.00,LSB,wide,\n");
  // The loader sets the path and a blank before the parser's own message.
  EXPECT_EQ(loadInputFiles(badPlan), dir.file("bad.csv") + " line 2: bad channel 53 (1 to 52 or VFO)");
  // Fresh options for each failure, so that the message can come only from the one path set.
  SimOptions badScript;
  badScript.dialScriptPath = write("bad-dial", "1 7050\n0 7000\n");
  EXPECT_EQ(loadInputFiles(badScript), dir.file("bad-dial") + " line 2: time 0 is before the line above");
  SimOptions missing;
  missing.memoryPath = dir.file("none.csv");
  // A file that cannot be opened has no line to name: the path is followed by a colon and the
  // system's error text.
  EXPECT_EQ(loadInputFiles(missing), dir.file("none.csv") + ": No such file or directory");
}

}  // namespace
}  // namespace frgcat::sim
