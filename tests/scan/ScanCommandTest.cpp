// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/ScanCommand.h"

namespace frgcat {
namespace {

// Feeds lists of command-line words to parseScanCommand and checks the ScanCommand that comes
// back: for a sweep, a memory scan, words that belong to neither, and refused input. Problems come
// back as text in error, which is empty on success, so the tests of accepted input look at it
// before the parsed fields. Frequencies and steps are held in whole units of 10 Hz, so 5900 kHz is
// 590'000 and a step of 5 kHz is 500.
ScanCommand parse(std::vector<std::string_view> words) { return parseScanCommand(words); }

TEST(ScanCommand, TheSweepTakesItsRangeAndOptions) {
  const ScanCommand c = parse({"--scan", "5900", "6200", "5", "--dwell", "120", "--mode=AM-N", "--output", "out.csv",
                               "--plot", "p.svg", "--stop-at", "150"});
  EXPECT_EQ(c.error, "");
  EXPECT_EQ(c.form, ScanCommand::Form::Sweep);
  EXPECT_EQ(c.from, 590'000u);
  EXPECT_EQ(c.to, 620'000u);
  EXPECT_EQ(c.step, 500u);
  // Both ends count: (620'000 - 590'000) / 500 is 60 steps, so 61 points, and the last index, 60,
  // lands exactly on TO.
  EXPECT_EQ(sweepPointCount(c), 61u);
  EXPECT_EQ(sweepFrequency(c, 60), 620'000u);
  EXPECT_EQ(c.dwellMs, 120);
  EXPECT_EQ(c.mode, (ModeSetting{Mode::Am, Filter::Narrow}));
  EXPECT_EQ(c.outputPath, "out.csv");
  EXPECT_EQ(c.plotPath, "p.svg");
  EXPECT_EQ(c.stopAt, 150);
}

TEST(ScanCommand, DefaultsAndTheLastPointOnTheGrid) {
  const ScanCommand c = parse({"--scan", "7000.5", "7001.75", "0.5"});
  EXPECT_EQ(c.error, "");
  EXPECT_EQ(c.dwellMs, 50);
  EXPECT_FALSE(c.mode);
  EXPECT_FALSE(c.stopAt);
  EXPECT_EQ(sweepPointCount(c), 3u);  // 7000.50, 7001.00, 7001.50: not past TO
  // FROM equal to TO still gives one point, not an empty sweep.
  EXPECT_EQ(sweepPointCount(parse({"--scan", "50", "50", "1"})), 1u);
  // Exactly at the limit of 100000 points: 104'999 - 5'000 steps of one unit, plus the first
  // point.
  EXPECT_EQ(sweepPointCount(parse({"--scan", "50", "1049.99", "0.01"})), 100'000u);
}

TEST(ScanCommand, TheMemoryScanTakesSkipAndNames) {
  const ScanCommand c = parse({"--scan-memory", "--skip", "3,5-7,51", "--skip=1", "--names", "plan.csv"});
  EXPECT_EQ(c.error, "");
  EXPECT_EQ(c.form, ScanCommand::Form::Memory);
  // A second --skip adds to the first instead of replacing it, and 5-7 takes in both its ends.
  EXPECT_EQ(c.skip, (std::set<int>{1, 3, 5, 6, 7, 51}));
  EXPECT_EQ(c.namesPath, "plan.csv");
}

TEST(ScanCommand, NoneOfItsFormsLeavesTheWordsToOthers) {
  for (const std::vector<std::string_view>& words :
       std::vector<std::vector<std::string_view>>{{}, {"--help"}, {"--save-memory", "x.csv"}, {"--dwell", "5"}}) {
    // No form and no error together mean the words are not for this parser. A lone --dwell is such
    // a case: without --scan or --scan-memory it is not reported as misplaced.
    const ScanCommand c = parseScanCommand(words);
    EXPECT_EQ(c.form, ScanCommand::Form::None);
    EXPECT_EQ(c.error, "");
  }
}

TEST(ScanCommand, BadInputIsOneClearLine) {
  // The count in the too-many-points case comes from 50 to 30000 kHz by 0.01: 3'000'000 - 5'000 +
  // 1 = 2'995'001.
  const struct {
    std::vector<std::string_view> words;
    std::string says;
  } cases[] = {
      {{"--scan", "6200", "5900", "5"}, "TO (5900) is below FROM (6200)"},
      {{"--scan", "5900", "6200", "0"}, "the step must be more than 0 kHz"},
      {{"--scan", "5900", "6200", "-5"}, "the step must be more than 0 kHz"},
      {{"--scan", "49.99", "6200", "5"}, "49.99 is not a frequency from 50 to 30000 kHz"},
      {{"--scan", "5900", "30000.01", "5"}, "30000.01 is not a frequency"},
      {{"--scan", "5900", "6200.123", "5"}, "6200.123 is not a frequency"},
      {{"--scan", "50", "30000", "0.01"}, "2995001 points, more than the 100000"},
      {{"--scan", "5900", "6200"}, "--scan needs FROM TO STEP"},
      {{"--scan", "5900", "6200", "5", "--mode", "DSB"}, "unknown mode \"DSB\""},
      {{"--scan", "5900", "6200", "5", "--mode", "am"}, "unknown mode \"am\""},
      {{"--scan", "5900", "6200", "5", "--dwell", "2001"}, "--dwell must be whole milliseconds from 0 to 2000"},
      {{"--scan", "5900", "6200", "5", "--dwell", "-1"}, "--dwell must be whole milliseconds"},
      {{"--scan", "5900", "6200", "5", "--dwell"}, "--dwell needs a value"},
      {{"--scan", "5900", "6200", "5", "--plot", "--output", "x.csv"}, "--plot needs a value"},
      {{"--scan", "5900", "6200", "5", "--stop-at", "256"}, "--stop-at must be a meter reading from 0 to 255"},
      {{"--scan", "5900", "6200", "5", "--skip", "3"}, "--skip goes with --scan-memory"},
      {{"--scan-memory", "--mode", "AM"}, "--mode goes with --scan"},
      {{"--scan-memory", "--skip", "0"}, "--skip must list channels 1 to 52"},
      {{"--scan-memory", "--skip", "7-5"}, "--skip must list channels"},
      {{"--scan-memory", "--skip", "3,,5"}, "--skip must list channels"},
      {{"--scan-memory", "--skip", "53"}, "--skip must list channels"},
      {{"--scan-memory", "--output="}, "--output needs a file"},
      {{"--scan-memory", "--plot", "x.png"}, "--plot x.png: the picture is SVG: give a name ending in .svg"},
      {{"--scan-memory", "--plot", ".svg"}, "give a name ending in .svg"},
      {{"--scan-memory", "--scan", "1", "2", "3"}, "one of --scan and --scan-memory at a time"},
      {{"--scan-memory", "--list-memory"}, "unexpected argument --list-memory"},
  };
  for (const auto& c : cases) {
    const ScanCommand command = parse(c.words);
    // Only a part of the message is looked for, so the words around it can change freely. An empty
    // error fails as well, since every case expects some text.
    EXPECT_NE(command.error.find(c.says), std::string::npos) << command.error;
    EXPECT_EQ(command.error.find('\n'), std::string::npos);
  }
}

TEST(ScanCommand, ModeNamesGoBothWays) {
  // Going from name to setting and back shows up a lost filter: CW-N read as plain CW would come
  // back as "CW".
  for (const std::string_view name : {"LSB", "USB", "CW", "CW-N", "AM", "AM-N", "FM"})
    EXPECT_EQ(scanModeName(*scanModeFromName(name)), name);
}

}  // namespace
}  // namespace frgcat
