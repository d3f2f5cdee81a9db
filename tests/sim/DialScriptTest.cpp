// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "sim/DialScript.h"

namespace frgcat::sim {
namespace {

using Kind = ScriptStep::Kind;

// Runs script text through the dial script parser and compares the steps or the one error message
// that comes back. A script line is a time and an action; a control line is the same action
// without the time, and both give the same kind of step. Times become whole nanoseconds and
// frequencies whole units of 10 Hz, so the expected values can be compared exactly. The messages
// are compared in full, so a change of wording in the parser has to be made here too.
constexpr const char* kExpectedStep =
    "line 1: expected \"SECONDS KHZ\", \"SECONDS meter VALUE\", \"SECONDS audio on|off\" or \"SECONDS lock on|off\"";
// Control lines have no line number and no time, so their message lacks both.
constexpr const char* kExpectedControl = "expected \"KHZ\", \"meter VALUE\", \"audio on|off\" or \"lock on|off\"";

TEST(DialScript, GoodScriptGivesStepsInOrder) {
  // Covers what the parser must tolerate: comments, empty lines, a carriage return before the line
  // end, tabs, and blanks around the words.
  const ParsedScript script = parseDialScript(
      "# a quiet start\n"
      "\n"
      "0 14200\r\n"
      "0.5 meter 0x80\n"
      "  1.25\t7050.5  \n"
      "1.25 meter 240\n"
      "2 audio off\n"
      "2.5 audio on\n"
      "2.5 lock on\n"
      "2.75 lock off\n"
      "3.000001 30000.00\n");
  ASSERT_EQ(script.error, "");
  // 0.5 s is 500'000'000 ns and 7050.5 kHz is 705'050. Steps with the same time, as at 1.25 and
  // 2.5, are allowed and keep the order of the text. On is 1 and off is 0.
  EXPECT_EQ(script.steps, (std::vector<ScriptStep>{{0, Kind::Dial, 1'420'000},
                                                   {500'000'000, Kind::Meter, 0x80},
                                                   {1'250'000'000, Kind::Dial, 705'050},
                                                   {1'250'000'000, Kind::Meter, 240},
                                                   {2'000'000'000, Kind::Audio, 0},
                                                   {2'500'000'000, Kind::Audio, 1},
                                                   {2'500'000'000, Kind::Lock, 1},
                                                   {2'750'000'000, Kind::Lock, 0},
                                                   {3'000'001'000, Kind::Dial, 3'000'000}}));
  EXPECT_TRUE(parseDialScript("").steps.empty());
  EXPECT_EQ(parseDialScript("# nothing\n").error, "");
}

TEST(DialScript, BadLinesAreNamedByNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Six decimals of a second are the limit: 3.000001 passes above, 1.1234567 fails here. A time
  // may repeat but not go back. A missing or extra word gets the general message, while a bad word
  // in the right place is quoted.
  const std::vector<Case> cases{
      {"1 7050\nsoon 7050\n", "line 2: bad time soon (seconds from start)"},
      {"-1 7050\n", "line 1: bad time -1 (seconds from start)"},
      {"1.1234567 7050\n", "line 1: bad time 1.1234567 (seconds from start)"},
      {"1. 7050\n", "line 1: bad time 1. (seconds from start)"},
      {"2 7050\n1 7000\n", "line 2: time 1 is before the line above"},
      {"1 31000\n", "line 1: bad frequency 31000 (kHz, 50 to 30000, up to two decimals)"},
      {"1 7050.123\n", "line 1: bad frequency 7050.123 (kHz, 50 to 30000, up to two decimals)"},
      {"1 7050000Hz\n", "line 1: bad frequency 7050000Hz (kHz, 50 to 30000, up to two decimals)"},
      {"1 meter 256\n", "line 1: bad meter value 256 (0 to 255)"},
      {"1 meter 0x1G\n", "line 1: bad meter value 0x1G (0 to 255)"},
      {"1\n", kExpectedStep},
      {"1 meter\n", kExpectedStep},
      {"1 7050 LSB\n", kExpectedStep},
      {"1 audio\n", kExpectedStep},
      {"1 audio loud\n", "line 1: bad audio step loud (on or off)"},
      {"1 lock\n", kExpectedStep},
      {"1 lock 1\n", "line 1: bad lock step 1 (on or off)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedScript script = parseDialScript(c.text);
    EXPECT_EQ(script.error, c.error);
    EXPECT_TRUE(script.steps.empty());
  }
}

// The step's time is left at 0. An empty control line is an error, although a script skips empty
// lines.
TEST(DialScript, ControlLinesAreStepsWithoutTheTime) {
  EXPECT_EQ(parseControlLine("7050.25").step, (ScriptStep{0, Kind::Dial, 705'025}));
  EXPECT_EQ(parseControlLine(" meter 0xF0 ").step, (ScriptStep{0, Kind::Meter, 0xF0}));
  EXPECT_EQ(parseControlLine("audio off").step, (ScriptStep{0, Kind::Audio, 0}));
  EXPECT_EQ(parseControlLine("audio on").step, (ScriptStep{0, Kind::Audio, 1}));
  EXPECT_EQ(parseControlLine("lock on").step, (ScriptStep{0, Kind::Lock, 1}));
  EXPECT_EQ(parseControlLine("audio").error, kExpectedControl);
  // A leading time is not accepted here, even though the same text is a good script line.
  EXPECT_EQ(parseControlLine("1 7050").error, kExpectedControl);
  EXPECT_EQ(parseControlLine("").error, kExpectedControl);
  EXPECT_EQ(parseControlLine("meter").error, kExpectedControl);
  EXPECT_EQ(parseControlLine("40000").error, "bad frequency 40000 (kHz, 50 to 30000, up to two decimals)");
  EXPECT_EQ(parseControlLine("meter 300").error, "bad meter value 300 (0 to 255)");
}

TEST(DialScript, MeterValueDecimalOrHex) {
  EXPECT_EQ(parseMeterValue("0"), 0);
  EXPECT_EQ(parseMeterValue("255"), 255);
  EXPECT_EQ(parseMeterValue("0xF0"), 0xF0);
  EXPECT_EQ(parseMeterValue("0x0a"), 0x0A);
  // The value parser trims nothing, so "12 " fails; blanks around a control line are removed
  // before the value gets here.
  for (const char* bad : {"", "0x", "256", "0x100", "-1", "12 ", "x80"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseMeterValue(bad));
  }
}

}  // namespace
}  // namespace frgcat::sim
