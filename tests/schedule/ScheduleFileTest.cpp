// SPDX-License-Identifier: GPL-3.0-or-later
// Schedule lines from a table: every form of each field, the line ends and
// encodings schedule files come in, and the lines that are no row.
#include <gtest/gtest.h>

#include <string>

#include "schedule/ScheduleFile.h"

namespace frgcat {
namespace {

// Parses schedule lines into Broadcast rows and checks the fields, the refusals and the count of
// bad lines. Single lines go to parseBroadcast, which returns false for a line that is no row;
// whole texts go to parseSchedule, which skips such lines and remembers how many there were and
// where the first stood. The header here has eleven fields with a semicolon after each, the layout
// the rows follow.
constexpr std::string_view kHeader =
    "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;";

TEST(ScheduleFile, EachFieldFormIsRead) {
  struct Case {
    const char* line;
    std::uint32_t frequency;
    int start, end;
    std::uint8_t days;
    bool irregular;
    Persistence persistence;
    DayOfYear startDate, stopDate;
  };
  // One bit a day with Monday lowest: Monday to Friday are bits 0 to 4, Saturday and Sunday bits 5
  // and 6.
  constexpr std::uint8_t kMoFr = 0x1F, kSaSu = 0x60;
  // Frequencies round to 10 Hz steps: 7489.995 becomes 749'000. Digits name days from Monday as 1,
  // so 1245 is 0x01 + 0x02 + 0x08 + 0x10 = 0x1B. A range may pass the end of the week: Sa-Mo is
  // 0x20 + 0x40 + 0x01 = 0x61. Dates are day then month, so 0401 is 4 January. An empty
  // persistence reads as Lasting, and the semicolon after the last field may be missing.
  const Case cases[] = {
      {"6070;1800-1900;;D;Radio A;D;Eu;k;1;;;", 607'000, 1080, 1140, kEveryDay, false, Persistence::Lasting, {}, {}},
      {"5005.5;2300-0100;Mo-Fr;NPL;R. Nepal;Ne;SAs;;1;;;",
       500'550,
       1380,
       60,
       kMoFr,
       false,
       Persistence::Lasting,
       {},
       {}},
      {"9420.25;0000-2400;1245;GRC;ERT;Gr;Eu;;2;;;", 942'025, 0, 1440, 0x1B, false, Persistence::NorthernShift, {}, {}},
      {"7489.995;1200-1300;Sa-Mo;X;Y;E;Af;;3;;", 749'000, 720, 780, 0x61, false, Persistence::SouthernShift, {}, {}},
      {"150;0600-0700;Sa,Su;X;Y;E;Af;;4;;;", 15'000, 360, 420, kSaSu, false, Persistence::WinterOnly, {}, {}},
      {"30000;0600-0700;SaSu;X;Y;E;Af;;5;;;", 3'000'000, 360, 420, kSaSu, false, Persistence::SummerOnly, {}, {}},
      {"6000;0600-0700;1-5;X;Y;E;Af;;6;0401;1512;",
       600'000,
       360,
       420,
       kMoFr,
       false,
       Persistence::BetweenDates,
       {4, 1},
       {15, 12}},
      {"6000;0600-0700;We;X;Y;E;Af;;8;;;", 600'000, 360, 420, 0x04, false, Persistence::Inactive, {}, {}},
      {"6000;0600-0700;Mo/Th;X;Y;E;Af;;;;;", 600'000, 360, 420, 0x09, false, Persistence::Lasting, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Broadcast row;
    // Stops here on failure, since the checks below would read a row that was not filled.
    ASSERT_TRUE(parseBroadcast(c.line, row));
    EXPECT_EQ(row.frequency, c.frequency);
    EXPECT_EQ(row.startMinute, c.start);
    EXPECT_EQ(row.endMinute, c.end);
    EXPECT_EQ(row.days, c.days);
    EXPECT_EQ(row.irregular, c.irregular);
    EXPECT_EQ(row.persistence, c.persistence);
    EXPECT_EQ(row.startDate, c.startDate);
    EXPECT_EQ(row.stopDate, c.stopDate);
  }
}

TEST(ScheduleFile, DayWordsAreIrregularAndKeptAsWritten) {
  // Besides words, the list has near misses: a range without its end, letters that name no day,
  // and 8, one past Sunday. They make the row irregular instead of making it a bad line.
  for (const char* word : {"irr", "alt", "Ram", "Haj", "15Sep", "RSHD", "IX", "Mo-", "Xy", "8"}) {
    SCOPED_TRACE(word);
    Broadcast row;
    ASSERT_TRUE(parseBroadcast("6070;1800-1900;" + std::string(word) + ";D;S;D;Eu;;1;;;", row));
    EXPECT_TRUE(row.irregular);
    EXPECT_EQ(row.daysText, word);
  }
}

TEST(ScheduleFile, TheTextFieldsAreKept) {
  Broadcast row;
  // Blanks around a field are trimmed, while the comma and blank inside the remarks stay.
  ASSERT_TRUE(parseBroadcast(" 6070 ; 1800-1900 ;Mo;D; Radio Example ;D;Eu;k, relay;1;;;", row));
  EXPECT_EQ(row.itu, "D");
  EXPECT_EQ(row.station, "Radio Example");
  EXPECT_EQ(row.language, "D");
  EXPECT_EQ(row.target, "Eu");
  EXPECT_EQ(row.remarks, "k, relay");
  EXPECT_EQ(row.daysText, "Mo");
}

TEST(ScheduleFile, LinesThatAreNoRow) {
  // The frequency limits are tested one step outside: 150 and 30000 are accepted in the table of
  // field forms, 149 and 30000.01 are not.
  for (const char* line : {
           "6070;1800-1900;;D;S;D;Eu;;1",         // nine fields
           "6070;1800-1900;;D;S;D;Eu;;1;;;;",     // twelve
           "149;1800-1900;;D;S;D;Eu;;1;;;",       // below the band
           "30000.01;1800-1900;;D;S;D;Eu;;1;;;",  // above it
           "60x0;1800-1900;;D;S;D;Eu;;1;;;",      // not a number
           "6070.;1800-1900;;D;S;D;Eu;;1;;;",     // a point and no decimals
           "6070;1800;;D;S;D;Eu;;1;;;",           // no end
           "6070;1860-1900;;D;S;D;Eu;;1;;;",      // minute 60
           "6070;2400-0100;;D;S;D;Eu;;1;;;",      // 2400 only as an end
           "6070;1800-2401;;D;S;D;Eu;;1;;;",      // after 2400
           "6070;180-1900;;D;S;D;Eu;;1;;;",       // three digits
           "6070;1800-1900;;D;S;D;Eu;;7;;;",      // no persistence 7
           "6070;1800-1900;;D;S;D;Eu;;x;;;",      // a letter
           "6070;1800-1900;;D;S;D;Eu;;6;3201;;",  // day 32
           "6070;1800-1900;;D;S;D;Eu;;6;0113;;",  // month 13
           "6070;1800-1900;;D;S;D;Eu;;6;;401;",   // three digits
       }) {
    SCOPED_TRACE(line);
    Broadcast row;
    EXPECT_FALSE(parseBroadcast(line, row));
  }
}

TEST(ScheduleFile, AFileCountsItsBadLinesAndSkipsThem) {
  const std::string text = "\xEF\xBB\xBF" + std::string(kHeader) +
                           "\r\n"
                           "6070;1800-1900;;D;Radio A;D;Eu;;1;;;\r\n"
                           "\r\n"
                           "not a line\r\n"
                           "9420;1800-1900;;GRC;ERT;Gr;Eu;;1;;;\n"
                           "9420;25:00;;GRC;ERT;Gr;Eu;;1;;;\n"
                           "7210;0000-0100;;F;Last;F;Eu;;1;;;";  // no line end at the end
  const ScheduleFile file = parseSchedule(text);
  ASSERT_EQ(file.rows.size(), 3u);
  EXPECT_EQ(file.rows[0].station, "Radio A");
  EXPECT_EQ(file.rows[0].line, 2);
  EXPECT_EQ(file.rows[1].line, 5);
  EXPECT_EQ(file.rows[2].station, "Last");
  EXPECT_EQ(file.badLines, 2);
  EXPECT_EQ(file.firstBadLine, 4);
  // A header alone is an empty schedule, not a faulty one.
  EXPECT_EQ(parseSchedule(std::string(kHeader) + "\n").rows.size(), 0u);
  EXPECT_EQ(parseSchedule(std::string(kHeader) + "\n").badLines, 0);
}

TEST(ScheduleFile, Latin1NamesComeOutAsUtf8AndUtf8StaysAsItIs) {
  // One text mixes both encodings, so the choice cannot be made once for the whole of it. A lone
  // E9 or A9 byte is not valid UTF-8 and is converted, while the pair C3 A9 already is and stays.
  // The literal is broken after \xE7 because the "a" that follows would be read as another hex
  // digit.
  const ScheduleFile file = parseSchedule(
      "7210;1800-1900;;F;R\xE9seau Fran\xE7"
      "ais;F;Eu;;1;;;\r\n"
      "7215;1800-1900;;F;R\xC3\xA9seau;F;Eu;;1;;;\r\n"
      "7220;1800-1900;;D;Deutsche Welle \xA9;D;Eu;;1;;;\n");
  ASSERT_EQ(file.rows.size(), 3u);
  EXPECT_EQ(file.rows[0].station,
            "R\xC3\xA9seau Fran\xC3\xA7"
            "ais");
  EXPECT_EQ(file.rows[1].station, "R\xC3\xA9seau");
  EXPECT_EQ(file.rows[2].station, "Deutsche Welle \xC2\xA9");
}

}  // namespace
}  // namespace frgcat
