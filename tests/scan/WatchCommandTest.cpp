// SPDX-License-Identifier: GPL-3.0-or-later
// The watch's command line: what each flag takes, and one clear line for
// every bad value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/WatchCommand.h"

namespace frgcat {
namespace {

// Runs word lists through parseWatchCommand and compares the resulting WatchCommand with what the
// flags asked for, first for accepted command lines and then for a table of refused ones. A
// command holds either a form with its options or an error with the form left at None. Frequencies
// are kept in units of 10 Hz, periods and durations in seconds and the dwell in milliseconds, so
// the expected numbers differ from the words typed. Durations are also checked directly through
// parseDuration.
WatchCommand parse(std::vector<std::string_view> words) { return parseWatchCommand(words); }

TEST(WatchCommand, BothFormsTakeTheirOptions) {
  // Options are given both as two words and joined with an equals sign, and the two spellings must
  // read alike.
  const WatchCommand time = parse({"--watch", "5000,10000,15000", "--every", "60", "--for", "24h", "--mode", "AM",
                                   "--dwell=100", "--output", "wwv.csv", "--plot", "wwv.svg"});
  EXPECT_EQ(time.error, "");
  EXPECT_EQ(time.form, WatchCommand::Form::Frequencies);
  EXPECT_EQ(time.frequencies, (std::vector<std::uint32_t>{500'000, 1'000'000, 1'500'000}));
  EXPECT_EQ(time.everySeconds, 60);
  // 24 hours of 3600 seconds each.
  EXPECT_EQ(time.forSeconds, 86'400);
  // A mode name without -N selects the wide filter.
  EXPECT_EQ(time.mode, (ModeSetting{Mode::Am, Filter::Wide}));
  EXPECT_EQ(time.dwellMs, 100);
  EXPECT_EQ(time.outputPath, "wwv.csv");
  EXPECT_EQ(time.plotPath, "wwv.svg");

  const WatchCommand memory = parse({"--watch-memory", "--skip", "1-3", "--every=5", "--output", "m.csv"});
  EXPECT_EQ(memory.error, "");
  EXPECT_EQ(memory.form, WatchCommand::Form::Memory);
  EXPECT_EQ(memory.skip, (std::set<int>{1, 2, 3}));
  // Without --for the duration stays unset, which is different from zero: a zero duration is
  // refused in the table below.
  EXPECT_FALSE(memory.forSeconds);
  // The dwell when --dwell is not given, for the memory form here.
  EXPECT_EQ(memory.dwellMs, 50);

  // A single frequency needs no comma and may carry a fraction: 7050.5 kHz times 100 is 705'050.
  EXPECT_EQ(parse({"--watch=7050.5", "--every", "1", "--output", "x.csv"}).frequencies,
            std::vector<std::uint32_t>{705'050});
  // Words that start a scan are not taken for a watch.
  EXPECT_EQ(parse({"--scan", "1", "2", "3"}).form, WatchCommand::Form::None);
  // A bare number counts as seconds. The last entry is the longest duration accepted: 8784 hours
  // is 366 days, or 8784 * 3600 = 31'622'400 seconds; one hour more is refused below.
  for (const auto& [text, seconds] : std::vector<std::pair<std::string_view, std::int64_t>>{
           {"90", 90}, {"90s", 90}, {"15m", 900}, {"8h", 28'800}, {"8784h", 31'622'400}})
    EXPECT_EQ(parseDuration(text), seconds) << text;
}

TEST(WatchCommand, BadValuesAreOneClearLine) {
  // Most rows carry a valid --every and --output so that the bad value is the only thing to
  // report. The rows with --watch alone and with both forms lack them on purpose or not at all
  // matter: their own error must win over the missing options.
  const struct {
    std::vector<std::string_view> words;
    const char* error;
  } cases[] = {
      {{"--watch"}, "--watch needs frequencies in kHz, as 5000,10000,15000"},
      {{"--watch", "5000,,6000", "--every", "1", "--output", "a"},
       "--watch: \"\" is not a frequency from 50 to 30000 kHz (up to two decimals)"},
      {{"--watch", "40000", "--every", "1", "--output", "a"},
       "--watch: \"40000\" is not a frequency from 50 to 30000 kHz (up to two decimals)"},
      {{"--watch", "5000", "--watch-memory"}, "one of --watch and --watch-memory at a time"},
      {{"--watch", "5000", "--every", "0", "--output", "a"},
       "--every must be whole seconds from 1 to 86400, not \"0\""},
      {{"--watch", "5000", "--every", "86401", "--output", "a"},
       "--every must be whole seconds from 1 to 86400, not \"86401\""},
      {{"--watch", "5000", "--every", "1.5", "--output", "a"},
       "--every must be whole seconds from 1 to 86400, not \"1.5\""},
      {{"--watch", "5000", "--every", "1", "--for", "1d", "--output", "a"},
       "--for must be a duration such as 90, 90s, 15m or 8h (up to 366 days), not \"1d\""},
      {{"--watch", "5000", "--every", "1", "--for", "0", "--output", "a"},
       "--for must be a duration such as 90, 90s, 15m or 8h (up to 366 days), not \"0\""},
      {{"--watch", "5000", "--every", "1", "--for", "8785h", "--output", "a"},
       "--for must be a duration such as 90, 90s, 15m or 8h (up to 366 days), not \"8785h\""},
      {{"--watch", "5000", "--every", "1", "--dwell", "2001", "--output", "a"},
       "--dwell must be whole milliseconds from 0 to 2000, not \"2001\""},
      {{"--watch", "5000", "--every", "1", "--mode", "SSB", "--output", "a"},
       "unknown mode \"SSB\" (LSB, USB, CW, CW-N, AM, AM-N or FM)"},
      {{"--watch-memory", "--every", "1", "--mode", "AM", "--output", "a"}, "--mode goes with --watch"},
      {{"--watch", "5000", "--every", "1", "--skip", "3", "--output", "a"}, "--skip goes with --watch-memory"},
      {{"--watch-memory", "--every", "1", "--skip", "53", "--output", "a"},
       "--skip must list channels 1 to 52 such as 3,5-7,51, not \"53\""},
      {{"--watch", "5000", "--every", "1", "--output", "-"}, "--output must name a file"},
      {{"--watch", "5000", "--every", "1", "--output", "a", "--plot="}, "--plot must name a file"},
      {{"--watch", "5000", "--every", "1", "--output", "a", "--plot", "w.png"},
       "--plot w.png: the picture is SVG: give a name ending in .svg"},
      {{"--watch", "5000", "--every", "1", "--output", "a", "--plot", ".svg"},
       "--plot .svg: the picture is SVG: give a name ending in .svg"},
      {{"--watch", "5000", "--output", "a"}, "the watch needs --every S, the seconds from one round to the next"},
      {{"--watch", "5000", "--every", "1"}, "the watch needs --output FILE.csv"},
      {{"--watch", "5000", "--every", "1", "--output", "a", "--stop-at", "5"},
       "unexpected argument --stop-at (try --help)"},
  };
  for (const auto& c : cases) {
    // Names the case in a failure report, since all rows share the same two checks.
    SCOPED_TRACE(c.error);
    const WatchCommand command = parse(c.words);
    // The whole message is compared, not a part of it, so any change of wording in the parser has
    // to be made here too.
    EXPECT_EQ(command.error, c.error);
    // A refused command has the same form as words meant for something else, so a caller cannot
    // tell them apart by form and has to look at error.
    EXPECT_EQ(command.form, WatchCommand::Form::None);
  }
}

}  // namespace
}  // namespace frgcat
