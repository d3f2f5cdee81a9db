// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "sim/Kilohertz.h"
#include "sim/SimOptions.h"

namespace frgcat::sim {
namespace {

// Feeds word lists to the command-line parser and checks the action, options and error text it
// returns. The tests call this helper, apart from the first, which checks the kilohertz parser by
// itself. Each call yields a fresh result, so the tests depend on no order and share no state.
// Option fields are looked at where the action is Run, and the error text where it is Error.
CommandLine parse(std::vector<std::string_view> words) { return parseCommandLine(words); }

// A unit is a hundredth of a kilohertz, or 10 Hz, so 14200 kHz becomes 1'420'000. Both ends of the
// range belong to it: 50 gives 5'000 and 30000 gives 3'000'000, while 49.99 and 30000.01, one unit
// outside, give nullopt.
TEST(SimOptions, KilohertzWithUpToTwoDecimals) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> units;
  };
  // A lone decimal counts tenths: 7050.5 is 705'050, whereas 7050.05 is 705'005. Joining the
  // digits without padding would turn the first into 70'505. A point needs digits on both sides,
  // and a sign, a letter or empty text is refused rather than read in part.
  for (const Case& c : std::vector<Case>{{"14200.00", 1'420'000},
                                         {"14200", 1'420'000},
                                         {"7050.5", 705'050},
                                         {"7050.05", 705'005},
                                         {"50", 5'000},
                                         {"30000", 3'000'000},
                                         {"49.99", std::nullopt},
                                         {"30000.01", std::nullopt},
                                         {"7050.123", std::nullopt},
                                         {"7050.", std::nullopt},
                                         {".5", std::nullopt},
                                         {"70a0", std::nullopt},
                                         {"-7050", std::nullopt},
                                         {"", std::nullopt}}) {
    // Names the row in a failure message, since the expectation sits on one line for the whole
    // table.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseKilohertz(c.text), c.units);
  }
}

TEST(SimOptions, EveryOptionInBothSpellings) {
  // A value may be the next word or follow an equals sign, and the list mixes the two. The flags
  // --silent and --fast take no value, so the word after them must be read as a new option.
  const CommandLine line = parse({"--frequency",
                                  "7050.5",
                                  "--log=/tmp/l",
                                  "--state",
                                  "/tmp/s",
                                  "--link",
                                  "/tmp/p",
                                  "--silent",
                                  "--fast",
                                  "--short=100",
                                  "--hangup-after",
                                  "3",
                                  "--garbage-after-status",
                                  "16",
                                  "--hangup-mid-block=150",
                                  "--log-clock=monotonic",
                                  "--meter",
                                  "0x80",
                                  "--memory=/tmp/m.csv",
                                  "--dial-script",
                                  "/tmp/d",
                                  "--control=/tmp/c",
                                  "--signals",
                                  "/tmp/s",
                                  "--device",
                                  "/dev/ttyUSB1"});
  // Stops here if the parse failed, printing the parser's own message, so that the checks below
  // don't report a string of unset options instead.
  ASSERT_EQ(line.action, CommandLine::Action::Run) << line.error;
  const SimOptions& o = line.options;
  EXPECT_EQ(o.startFrequency, 705'050u);
  EXPECT_EQ(o.logPath, "/tmp/l");
  EXPECT_EQ(o.statePath, "/tmp/s");
  EXPECT_EQ(o.linkPath, "/tmp/p");
  EXPECT_TRUE(o.silent);
  EXPECT_TRUE(o.fast);
  EXPECT_EQ(o.shortCount, 100u);
  EXPECT_EQ(o.hangupAfter, 3u);
  EXPECT_EQ(o.garbageAfterStatus, 16u);
  EXPECT_EQ(o.hangupMidBlock, 150u);
  EXPECT_TRUE(o.logMonotonic);
  // The meter level is read in hexadecimal with a 0x prefix, as here, and in decimal without one,
  // as in the 240 below.
  EXPECT_EQ(o.meter, 0x80);
  EXPECT_EQ(o.memoryPath, "/tmp/m.csv");
  EXPECT_EQ(o.dialScriptPath, "/tmp/d");
  EXPECT_EQ(o.controlPath, "/tmp/c");
  EXPECT_EQ(o.signalsPath, "/tmp/s");
  EXPECT_EQ(o.devicePath, "/dev/ttyUSB1");
  EXPECT_EQ(parse({"--meter=240"}).options.meter, 240);
  EXPECT_FALSE(parse({"--log-clock", "start"}).options.logMonotonic);
}

TEST(SimOptions, DefaultsAndTheWordsThatStopTheRun) {
  const CommandLine none = parse({});
  EXPECT_EQ(none.action, CommandLine::Action::Run);
  // 14200.00 kHz in units of 10 Hz.
  EXPECT_EQ(none.options.startFrequency, 1'420'000u);
  // The faults that can be asked for are unset by default, so a plain run answers normally.
  EXPECT_FALSE(none.options.shortCount);
  EXPECT_FALSE(none.options.hangupAfter);
  EXPECT_FALSE(none.options.hangupMidBlock);
  EXPECT_FALSE(none.options.fast);
  EXPECT_FALSE(none.options.logMonotonic);
  EXPECT_EQ(none.options.meter, 0x00);
  EXPECT_TRUE(none.options.memoryPath.empty());
  EXPECT_TRUE(none.options.dialScriptPath.empty());
  // Help wins even when a valid option stands before it, so a caller must look at the action
  // before using the options.
  EXPECT_EQ(parse({"--fast", "--help"}).action, CommandLine::Action::Help);
  EXPECT_EQ(parse({"--version"}).action, CommandLine::Action::Version);
}

TEST(SimOptions, BadWordsAreRefused) {
  // The rows cover an unknown option, a value that is absent, empty, malformed or out of range, a
  // value given to a flag, and a bare word. 256 and 0x100 are the same number, one past the top
  // meter level, so both notations have to meet the same bound.
  for (const auto& words : std::vector<std::vector<std::string_view>>{{"--bogus"},
                                                                      {"--frequency"},
                                                                      {"--frequency", "31000"},
                                                                      {"--short", "-1"},
                                                                      {"--short", "12x"},
                                                                      {"--hangup-after", ""},
                                                                      {"--hangup-mid-block", "x"},
                                                                      {"--fast=1"},
                                                                      {"--log-clock", "wall"},
                                                                      {"--log", ""},
                                                                      {"--meter", "256"},
                                                                      {"--meter", "0x100"},
                                                                      {"--memory", ""},
                                                                      {"--dial-script"},
                                                                      {"--control="},
                                                                      {"port"}}) {
    // Indexing the first word is valid because no row is empty.
    SCOPED_TRACE(words[0]);
    const CommandLine line = parse(words);
    EXPECT_EQ(line.action, CommandLine::Action::Error);
    // An error must come with text to show the user.
    EXPECT_FALSE(line.error.empty());
  }
}

// A refused value is named with what the option takes, in one line.
TEST(SimOptions, ARefusedValueIsNamedWithWhatTheOptionTakes) {
  // The message gives the option, the value in quotes and what is accepted. It reads the same
  // whether the value came after an equals sign or as its own word. A line feed inside a value is
  // shown as \x0A, which keeps the message on one line.
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases{
      {{"--meter", "300"}, "--meter \"300\": not 0 to 255 or 0x00 to 0xFF"},
      {{"--frequency=7"}, "--frequency \"7\": not kHz from 50 to 30000, up to two decimals"},
      {{"--block-frequency", "16777216"}, "--block-frequency \"16777216\": not 0 to 16777215"},
      {{"--log-clock", "wall"}, "--log-clock \"wall\": not start or monotonic"},
      {{"--log="}, "--log \"\": not a path"},
      {{"--meter", "1\n2"}, "--meter \"1\\x0A2\": not 0 to 255 or 0x00 to 0xFF"},
      {{"--bogus"}, "unknown option \"--bogus\""},
  };
  for (const auto& [words, message] : cases) {
    SCOPED_TRACE(message);
    const CommandLine line = parse(words);
    EXPECT_EQ(line.action, CommandLine::Action::Error);
    // The whole text is compared, so rewording a message or moving a range in the parser means
    // changing the table too.
    EXPECT_EQ(line.error, message);
  }
}

// Each counting option takes up to its bound and refuses one more.
TEST(SimOptions, CountsStopAtTheirBounds) {
  EXPECT_EQ(parse({"--hangup-after=1000000000"}).options.hangupAfter, 1'000'000'000u);
  EXPECT_EQ(parse({"--hangup-mid-block=1000000"}).options.hangupMidBlock, 1'000'000u);
  EXPECT_EQ(parse({"--garbage-after-status=1000000"}).options.garbageAfterStatus, 1'000'000u);
  // 16777215 is 0xFFFFFF, the largest number that fits in three bytes.
  EXPECT_EQ(parse({"--block-frequency=16777215"}).options.blockFrequency, 0xFFFFFFu);
  // Each word is one above the bound accepted just before. The parser must answer with an error
  // and not clamp the number to the bound.
  for (const std::string_view word : {"--hangup-after=1000000001", "--hangup-mid-block=1000001",
                                      "--garbage-after-status=1000001", "--block-frequency=16777216"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(parse({word}).action, CommandLine::Action::Error);
  }
}

}  // namespace
}  // namespace frgcat::sim
