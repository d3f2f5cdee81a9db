// SPDX-License-Identifier: GPL-3.0-or-later
// When a row is on air: by time across midnight, by day, by persistence and
// season, irregular rows; the calendar it reads; the lookup by frequency.
#include <gtest/gtest.h>

#include "schedule/OnAirCsv.h"
#include "schedule/ScheduleFile.h"
#include "schedule/ScheduleIndex.h"

namespace frgcat {
namespace {

// Decides whether a schedule row is on air at a given UTC moment, and finds the rows on air near a
// frequency. Rows are written as schedule lines and go through parseBroadcast, so a mistyped line
// fails with its own text before its state is judged. Moments come from a day and an HHMM number,
// which keeps the tables readable. The first tests pin the calendar, the next ones put single rows
// to onAirAt, and the last runs a whole schedule through ScheduleIndex to its label and CSV text.
Broadcast row(const std::string& line) {
  Broadcast b;
  EXPECT_TRUE(parseBroadcast(line, b)) << line;
  return b;
}

// 2026-12-28 is a Monday.
UtcMoment at(int day, int hhmm, int month = 12) { return *utcMomentOn(2026, month, day, hhmm / 100 * 60 + hhmm % 100); }

TEST(OnAir, TheCalendarIsUtcWithMondayFirst) {
  // The fields are minute, weekday, day, month and year, with Monday as 0, so Thursday is 3.
  EXPECT_EQ(utcMomentAt(0), (UtcMoment{0, 3, 1, 1, 1970}));  // a Thursday
  EXPECT_EQ(utcMomentAt(1'798'416'000 + 18 * 3600 + 30 * 60), (UtcMoment{1110, 0, 28, 12, 2026}));
  // Stepping back from 00:30 on 1 January keeps the minute and crosses month and year together; a
  // night row's small hours depend on this.
  EXPECT_EQ(dayBefore(at(1, 30, 1)), (UtcMoment{30, 2, 31, 12, 2025}));
  // A date that does not exist gives an empty optional rather than rolling over into the next
  // month.
  EXPECT_FALSE(utcMomentOn(2026, 4, 31, 0));
  EXPECT_FALSE(utcMomentOn(2026, 2, 29, 0));
  EXPECT_TRUE(utcMomentOn(2028, 2, 29, 0));
}

TEST(OnAir, ByTimeAndDayAcrossMidnight) {
  struct Case {
    const char* line;
    UtcMoment moment;
    OnAirState state;
  };
  const char* evening = "6070;1800-1900;;D;S;D;Eu;;1;;;";
  // The day belongs to the start. At 0030 on Tuesday the row is tested against Monday and is on;
  // at 0030 on Monday it is tested against Sunday and is off.
  const char* night = "6070;2300-0100;Mo;D;S;D;Eu;;1;;;";  // Monday night into Tuesday
  const char* allDay = "5000;0000-2400;;USA;WWV;-TS;NAm;;1;;;";
  const char* weekend = "6070;1200-1300;Sa-Su;D;S;D;Eu;;1;;;";
  // The start minute is inside the span and the end minute outside: 1800 is on, 1900 is off. An
  // end of 2400 therefore covers 2359 but not 0000 of the next day. The odd sum in the second
  // all-day case works out to 2359, the last minute of the day.
  const Case cases[] = {
      {evening, at(28, 1800), OnAirState::On},
      {evening, at(28, 1859), OnAirState::On},
      {evening, at(28, 1900), OnAirState::Off},
      {evening, at(28, 1759), OnAirState::Off},
      {night, at(28, 2300), OnAirState::On},
      {night, at(29, 30), OnAirState::On},
      {night, at(29, 100), OnAirState::Off},
      {night, at(29, 2330), OnAirState::Off},  // Tuesday night
      {night, at(28, 30), OnAirState::Off},    // Sunday night's
      {allDay, at(28, 0), OnAirState::On},
      {allDay, at(28, 1439 / 60 * 100 + 59), OnAirState::On},
      {weekend, at(2, 1230, 1), OnAirState::Off},  // a Friday
      {weekend, at(26, 1230), OnAirState::On},
      {weekend, at(27, 1230), OnAirState::On},
      {weekend, at(28, 1230), OnAirState::Off},
      {"6070;2200-2400;1;D;S;D;Eu;;1;;;", at(28, 2359), OnAirState::On},
      {"6070;2200-2400;1;D;S;D;Eu;;1;;;", at(29, 0), OnAirState::Off},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " at day " + std::to_string(c.moment.day) + " minute " +
                 std::to_string(c.moment.minute));
    EXPECT_EQ(onAirAt(row(c.line), c.moment, Season::B), c.state);
  }
}

TEST(OnAir, ByPersistenceAndSeason) {
  struct Case {
    const char* line;
    UtcMoment moment;
    Season season;
    OnAirState state;
  };
  // Persistence 8 is off even when the days are irregular. For persistence 6 the dates are day
  // then month, both included: 2012 to 0501 starts later in the year than it stops, so it runs
  // from 20 December through 5 January. A missing date leaves that side open. Dates, like
  // weekdays, are judged by the day the transmission began.
  const Case cases[] = {
      {"6070;1800-1900;;D;S;D;Eu;;8;;;", at(28, 1830), Season::B, OnAirState::Off},
      {"6070;1800-1900;irr;D;S;D;Eu;;8;;;", at(28, 1830), Season::B, OnAirState::Off},
      {"6070;1800-1900;;D;S;D;Eu;;4;;;", at(28, 1830), Season::B, OnAirState::On},
      {"6070;1800-1900;;D;S;D;Eu;;4;;;", at(28, 1830), Season::A, OnAirState::Off},
      {"6070;1800-1900;;D;S;D;Eu;;5;;;", at(28, 1830), Season::A, OnAirState::On},
      {"6070;1800-1900;;D;S;D;Eu;;5;;;", at(28, 1830), Season::B, OnAirState::Off},
      {"6070;1800-1900;;D;S;D;Eu;;2;;;", at(28, 1830), Season::A, OnAirState::On},
      {"6070;1800-1900;;D;S;D;Eu;;6;2012;0501;", at(28, 1830), Season::B, OnAirState::On},  // over the new year
      {"6070;1800-1900;;D;S;D;Eu;;6;2012;0501;", at(5, 1830, 1), Season::B, OnAirState::On},
      {"6070;1800-1900;;D;S;D;Eu;;6;2012;0501;", at(6, 1830, 1), Season::B, OnAirState::Off},
      {"6070;1800-1900;;D;S;D;Eu;;6;0101;2712;", at(28, 1830), Season::B, OnAirState::Off},
      {"6070;1800-1900;;D;S;D;Eu;;6;2812;;", at(28, 1830), Season::B, OnAirState::On},
      {"6070;2300-0100;;D;S;D;Eu;;6;;2712;", at(28, 30), Season::B, OnAirState::On},  // began on the 27th
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(onAirAt(row(c.line), c.moment, c.season), c.state);
  }
}

TEST(OnAir, IrregularRowsShowInTheirSpanWhateverTheDay) {
  // A word such as Ram names no weekday, so the row can be neither confirmed nor ruled out by day;
  // the time span still decides between Irregular and Off.
  const Broadcast ramadan = row("9420;1800-1900;Ram;GRC;S;Gr;Eu;;1;;;");
  EXPECT_EQ(onAirAt(ramadan, at(28, 1830), Season::B), OnAirState::Irregular);
  EXPECT_EQ(onAirAt(ramadan, at(2, 1830, 1), Season::B), OnAirState::Irregular);
  EXPECT_EQ(onAirAt(ramadan, at(28, 1900), Season::B), OnAirState::Off);
}

TEST(OnAir, TheSeasonFromTheNameOrTheDate) {
  EXPECT_EQ(seasonFromFileName("/home/l/sked-A26.csv"), Season::A);
  EXPECT_EQ(seasonFromFileName("sked-b25.csv"), Season::B);
  EXPECT_EQ(seasonFromFileName("sked_B26.txt"), Season::B);
  EXPECT_FALSE(seasonFromFileName("schedule.csv"));
  // The season letter needs exactly two digits after it, and the last case shows that a folder's
  // name does not count.
  EXPECT_FALSE(seasonFromFileName("sked-A2.csv"));
  EXPECT_FALSE(seasonFromFileName("sked-A261.csv"));
  EXPECT_FALSE(seasonFromFileName("A-B26/x.csv"));
  // 2026: summer time from 29 March to 25 October.
  EXPECT_EQ(seasonOf(*utcMomentOn(2026, 3, 28, 0)), Season::B);
  // The change takes effect at minute 0 of the day, so a date alone settles the season.
  EXPECT_EQ(seasonOf(*utcMomentOn(2026, 3, 29, 0)), Season::A);
  EXPECT_EQ(seasonOf(*utcMomentOn(2026, 10, 24, 0)), Season::A);
  EXPECT_EQ(seasonOf(*utcMomentOn(2026, 10, 25, 0)), Season::B);
}

TEST(OnAir, TheLookupFindsTheRowsWithinTheTolerance) {
  const ScheduleFile file = parseSchedule(
      "6075;1800-1900;;D;Far;D;Eu;;1;;;\n"
      "6070;1800-1900;;D;Later;D;Eu;;1;;;\n"
      "6070;1700-1900;;D;Earlier, longer;D;Eu;;1;;;\n"
      "6072.5;1800-1900;;D;Edge;D;Eu;;1;;;\n"
      "6070;2000-2100;;D;Not yet;D;Eu;;1;;;\n"
      "6068;1800-1900;irr;D;Maybe;D;Eu;;1;;;\n");
  const ScheduleIndex index(file.rows, Season::B);
  const auto stations = [](const std::vector<OnAirHit>& hits) { return onAirLabel(hits).station; };
  // Hits come by frequency and then by start. Around 6070 the wide tolerance takes in 6068 and
  // also 6072.5, exactly on its edge, but not 6075.
  EXPECT_EQ(stations(index.onAir(607'000, kWideTolerance, at(28, 1830))),
            "Maybe (irregular) / Earlier, longer / Later / Edge");
  EXPECT_EQ(stations(index.onAir(607'000, kNarrowTolerance, at(28, 1830))), "Earlier, longer / Later");
  EXPECT_EQ(stations(index.onAir(607'000, 0, at(28, 2030))), "Not yet");
  EXPECT_EQ(stations(index.onAir(100'000, kWideTolerance, at(28, 1830))), "");
  // Asked without a frequency, the index returns what is on air across the schedule: five of the
  // six rows, as one starts at 2000.
  EXPECT_EQ(index.onAir(at(28, 1830)).size(), 5u);
  EXPECT_EQ(onAirCsv(index.onAir(606'800, 0, at(28, 1830))),
            "frequency_khz,start,end,days,station,language,target,remarks\n"
            "6068.00,1800,1900,irregular (irr),Maybe,D,Eu,\n");
  // At 1730 one of the 6070 rows has begun. Its name holds a comma, so the CSV field is quoted.
  EXPECT_EQ(onAirCsv(index.onAir(607'000, 0, at(28, 1730))),
            "frequency_khz,start,end,days,station,language,target,remarks\n"
            "6070.00,1700,1900,,\"Earlier, longer\",D,Eu,\n");
}

}  // namespace
}  // namespace frgcat
