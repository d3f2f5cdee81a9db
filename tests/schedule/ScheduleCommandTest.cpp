// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule's settings and its forms' command lines: what each flag takes,
// and one clear line for every bad value.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "schedule/ScheduleCommand.h"
#include "schedule/ScheduleSettings.h"

namespace frgcat {
namespace {

// Reads the schedule's flags and environment variable into settings, then the command forms into a
// ScheduleCommand, and checks the values and error texts that come out. Settings are taken first
// and hand back the words they did not use; the forms are parsed separately. This map stands in
// for the process environment, and it is global because the lookup passed to readScheduleSettings
// is a plain function with no state of its own.
std::map<std::string, std::string> environment;
// An unset name gives null, as getenv does. The pointer refers to text held in the map and is good
// until settings() replaces the map.
const char* fromEnvironment(const char* name) {
  const auto found = environment.find(name);
  return found == environment.end() ? nullptr : found->second.c_str();
}

// The map is replaced on each call, so a variable set for one case cannot leak into the next. The
// words are views of string literals, which is why the returned rest can still be read after the
// vector passed in is gone.
ScheduleSettings settings(std::vector<std::string_view> words, std::map<std::string, std::string> env = {}) {
  environment = std::move(env);
  return readScheduleSettings(words, fromEnvironment);
}

ScheduleCommand parse(std::vector<std::string_view> words) { return parseScheduleCommand(words); }

TEST(ScheduleSettings, TheFlagsAreTakenOutAndTheRestLeftInOrder) {
  // Both ways of giving a value are mixed here, as two words and with an equals sign, and the
  // season letter is in lower case. The path flag must beat the variable.
  const ScheduleSettings s = settings({"--scan", "--schedule", "sked-A26.csv", "--season=b", "--tolerance", "1.5", "x"},
                                      {{"FRGCAT_SCHEDULE", "other.csv"}});
  EXPECT_EQ(s.error, "");
  EXPECT_EQ(s.path, "sked-A26.csv");
  EXPECT_EQ(s.season, Season::B);
  // 1.5 kHz in 10 Hz steps.
  EXPECT_EQ(s.tolerance, 150u);
  EXPECT_EQ(s.rest, (std::vector<std::string_view>{"--scan", "x"}));
  // The file name says A and July is summer, yet the flag's B stands.
  EXPECT_EQ(seasonFor(s, *utcMomentOn(2026, 7, 1, 0)), Season::B);  // the flag wins over the name

  const ScheduleSettings fromEnvironment = settings({}, {{"FRGCAT_SCHEDULE", "sked-A26.csv"}});
  EXPECT_EQ(fromEnvironment.path, "sked-A26.csv");
  EXPECT_FALSE(fromEnvironment.tolerance);
  // December alone would give B; the A26 in the name comes before the date.
  EXPECT_EQ(seasonFor(fromEnvironment, *utcMomentOn(2026, 12, 1, 0)), Season::A);                        // the name's
  EXPECT_EQ(seasonFor(settings({"--schedule", "plain.csv"}), *utcMomentOn(2026, 12, 1, 0)), Season::B);  // the date's
}

TEST(ScheduleCommand, TheFormsTakeTheirOptions) {
  const ScheduleCommand onAir = parse({"--on-air", "6070", "--at", "1830", "--date=2026-12-28"});
  EXPECT_EQ(onAir.error, "");
  EXPECT_EQ(onAir.form, ScheduleCommand::Form::OnAir);
  EXPECT_EQ(onAir.frequency, 607'000u);
  EXPECT_EQ(onAir.atMinute, 1110);
  // With both time and date given, the current time passed as 0 has no effect.
  EXPECT_EQ(askedMoment(onAir, 0), (UtcMoment{1110, 0, 28, 12, 2026}));

  // A bare --on-air is valid and leaves the frequency empty, which asks for everything on air.
  const ScheduleCommand all = parse({"--at", "0000", "--on-air"});
  EXPECT_EQ(all.error, "");
  EXPECT_FALSE(all.frequency);
  // Now is 01:00 on 2 January 1970. The date comes from it, while 0000 replaces the hour: a minute
  // of 0 that was asked for must not be taken for one not given.
  EXPECT_EQ(askedMoment(all, 86'400 + 3600), (UtcMoment{0, 4, 2, 1, 1970}));
  EXPECT_EQ(askedMoment(parse({"--on-air"}), 86'400 + 3600).minute, 60);

  const ScheduleCommand plan =
      parse({"--plan-memory", "--from", "5900", "--to", "6200", "--language", "E", "--target", "Eu", "--heard",
             "scan.csv", "--level", "40", "--first", "10", "--output", "p.csv"});
  EXPECT_EQ(plan.error, "");
  EXPECT_EQ(plan.form, ScheduleCommand::Form::Plan);
  EXPECT_EQ(plan.from, 590'000u);
  EXPECT_EQ(plan.to, 620'000u);
  EXPECT_EQ(plan.language, "E");
  EXPECT_EQ(plan.target, "Eu");
  EXPECT_EQ(plan.heardPath, "scan.csv");
  EXPECT_EQ(plan.level, 40);
  EXPECT_EQ(plan.first, 10);
  EXPECT_EQ(plan.outputPath, "p.csv");

  // Words that belong to another command are left alone, and the form stays None.
  EXPECT_EQ(parse({"--scan", "5900", "6200", "5"}).form, ScheduleCommand::Form::None);
}

TEST(ScheduleCommand, BadValuesAreOneClearLine) {
  struct Case {
    std::vector<std::string_view> words;
    const char* error;
  };
  // The tolerance takes two decimals because it is stored in 10 Hz steps, which 0.125 does not
  // fit. An empty value after the equals sign and a missing value have different messages.
  const Case settingCases[] = {
      {{"--season", "C"}, "--season must be A (summer) or B (winter), not \"C\""},
      {{"--tolerance", "51"}, "--tolerance must be kHz from 0 to 50 (up to two decimals), not \"51\""},
      {{"--tolerance", "-1"}, "--tolerance must be kHz from 0 to 50 (up to two decimals), not \"-1\""},
      {{"--tolerance=0.125"}, "--tolerance must be kHz from 0 to 50 (up to two decimals), not \"0.125\""},
      {{"--schedule="}, "--schedule needs a file"},
      {{"--schedule"}, "--schedule needs a value"},
      {{"--season", "A", "--season", "B"}, "--season given twice"},
  };
  for (const Case& c : settingCases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(settings(c.words).error, c.error);
  }
  // The first faults are single bad values; later ones are options that need or exclude one
  // another. In "--on-air --at 2400" the flag after --on-air is not taken as its frequency, and
  // 2400, valid as the end of a schedule row, is refused as a time to ask about. Limits are tested
  // just past the edge: level 256, channels 0 and 53.
  const Case commandCases[] = {
      {{"--on-air", "7x"}, "--on-air must be a frequency from 50 to 30000 kHz (up to two decimals), not \"7x\""},
      {{"--on-air", "40000"}, "--on-air must be a frequency from 50 to 30000 kHz (up to two decimals), not \"40000\""},
      {{"--on-air", "--at", "2400"}, "--at must be a UTC time HHMM from 0000 to 2359, not \"2400\""},
      {{"--on-air", "--at", "18:30"}, "--at must be a UTC time HHMM from 0000 to 2359, not \"18:30\""},
      {{"--on-air", "--at"}, "--at needs a value"},
      {{"--on-air", "--date", "2026-02-29"}, "--date must be a date YYYY-MM-DD, not \"2026-02-29\""},
      {{"--on-air", "--date", "28.12.2026"}, "--date must be a date YYYY-MM-DD, not \"28.12.2026\""},
      {{"--on-air", "--from", "5900"}, "--from goes with --plan-memory"},
      {{"--on-air", "--plan-memory"}, "one of --on-air and --plan-memory at a time"},
      {{"--on-air", "--dwell", "5"}, "unexpected argument --dwell (try --help)"},
      {{"--plan-memory", "--from", "5900"}, "--from and --to go together"},
      {{"--plan-memory", "--from", "6200", "--to", "5900"}, "--to (5900.00) is below --from (6200.00)"},
      {{"--plan-memory", "--from", "40", "--to", "5900"},
       "--from must be a frequency from 50 to 30000 kHz (up to two decimals), not \"40\""},
      {{"--plan-memory", "--level", "40"}, "--level goes with --heard"},
      {{"--plan-memory", "--heard", "s.csv", "--level", "256"},
       "--level must be a meter reading from 0 to 255, not \"256\""},
      {{"--plan-memory", "--first", "53"}, "--first must be a channel from 1 to 52, not \"53\""},
      {{"--plan-memory", "--first", "0"}, "--first must be a channel from 1 to 52, not \"0\""},
      {{"--plan-memory", "--language="}, "--language needs a value"},
      {{"--plan-memory", "--target="}, "--target needs a value"},
      {{"--plan-memory", "--output="}, "--output needs a value"},
  };
  for (const Case& c : commandCases) {
    SCOPED_TRACE(c.error);
    const ScheduleCommand command = parse(c.words);
    EXPECT_EQ(command.error, c.error);
    // A failed parse must leave no form behind, so code that acts on the form has nothing to run.
    EXPECT_EQ(command.form, ScheduleCommand::Form::None);
  }
}

}  // namespace
}  // namespace frgcat
