// SPDX-License-Identifier: GPL-3.0-or-later
// What is on the air, end to end: frgcat with a schedule file of its own,
// the forms that read it and what they refuse.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "FrgcatRun.h"
#include "Harness.h"

namespace frgcat::e2e {
namespace {

// 2026-12-28 is a Monday.
const std::string kSchedule =
    "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;\r\n"
    "5000;0000-2400;;USA;WWV;-TS;NAm;ftc;1;;;\r\n"
    "6070;1800-1900;Mo-Fr;D;Radio Example;D;Eu;k;1;;;\r\n"
    "6070;2300-0100;Mo;D;Night Radio, Europe;E;Eu;;1;;;\r\n"
    "9420;1800-1900;Ram;GRC;Voice of Example;Gr;Eu;;1;;;\r\n"
    "9420;1800-1900;;GRC;Summer Voice;Gr;Eu;;5;;;\r\n"
    "this is no line\r\n"
    "7210;1800-1900;;F;R\xE9seau Fran\xE7"
    "ais;F;Eu;;1;;;\r\n"
    "7210;1800-1900;;F;Gone;F;Eu;;8;;;\r\n"
    "6070;1800;;D;Broken;D;Eu;;1;;;\r\n";

// Binary mode keeps the carriage returns and the single byte 0xE9 as written. The stream is a
// temporary, so it is flushed and closed when the statement ends, before a program started next
// reads the file.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// gtest builds a new fixture for each test, so files written in one do not show up in another. dir
// must stay the first member: the initialisers below it call dir.file(), and members are
// initialised in the order of declaration.
struct ScheduleTest : ::testing::Test {
  TempDir dir;
  std::string schedule = dir.file("sked-B26.csv");
  std::string noPort = dir.file("no-port");  // the forms without a receiver open none
  ScheduleTest() { writeText(schedule, kSchedule); }
};

TEST_F(ScheduleTest, OnAirListsWhatIsOnAtTheTimeAndDay) {
  // Monday 18:30 UTC falls in 0000-2400 and in the 1800-1900 rows, but not in Night Radio's
  // 2300-0100. Summer Voice and Gone cover the time too and must still be missing.
  Frgcat all({"--on-air", "--at", "1830", "--date", "2026-12-28", "--schedule", schedule}, noPort);
  ASSERT_EQ(all.wait(), 0) << all.err();
  // Rows come in order of frequency, not of the file, where 9420 stands before 7210. The
  // schedule's byte E9 comes out as the UTF-8 pair C3 A9. The literal is split before "ais"
  // because a \x escape takes every hex digit that follows, and "a" is one.
  EXPECT_EQ(all.out(),
            "frequency_khz,start,end,days,station,language,target,remarks\n"
            "5000.00,0000,2400,,WWV,-TS,NAm,ftc\n"
            "6070.00,1800,1900,Mo-Fr,Radio Example,D,Eu,k\n"
            "7210.00,1800,1900,,R\xC3\xA9seau Fran\xC3\xA7"
            "ais,F,Eu,\n"
            "9420.00,1800,1900,irregular (Ram),Voice of Example,Gr,Eu,\n");
  EXPECT_EQ(all.err(), "frgcat: " + schedule + ": 2 bad lines skipped, the first at line 7\n");

  // 6071 is 1 kHz from the 6070 rows: near enough by default, too far with a tolerance of 0.5.
  // Season A adds Summer Voice, which the first run left out.
  const struct {
    std::vector<std::string> words;
    std::string rows;
  } cases[] = {
      {{"--on-air", "6071", "--at", "0030", "--date", "2026-12-29"},
       "6070.00,2300,0100,Mo,\"Night Radio, Europe\",E,Eu,\n"},            // Monday's night, into Tuesday
      {{"--on-air", "6071", "--at", "1830", "--date", "2027-01-02"}, ""},  // a Saturday
      {{"--on-air", "6071", "--at", "1830", "--date", "2026-12-28", "--tolerance", "0.5"}, ""},
      {{"--on-air", "9420", "--at", "1830", "--date", "2026-12-28", "--season", "A"},
       "9420.00,1800,1900,irregular (Ram),Voice of Example,Gr,Eu,\n"
       "9420.00,1800,1900,,Summer Voice,Gr,Eu,\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = c.words;
    words.insert(words.end(), {"--schedule", schedule});
    Frgcat one(words, noPort);
    // The trace takes frequency, time and date by position, so a new case needs at least six words
    // in this same order.
    SCOPED_TRACE(words[1] + " " + words[3] + " " + words[5]);
    ASSERT_EQ(one.wait(), 0) << one.err();
    // Empty rows mean the header alone with exit 0: nothing on the air is an answer, not an error.
    EXPECT_EQ(one.out(), "frequency_khz,start,end,days,station,language,target,remarks\n" + c.rows);
  }
}

TEST_F(ScheduleTest, SchedulesThatAreNoneAndBadValuesAreExit2WithOneLine) {
  writeText(dir.file("empty.csv"), "kHz:75;Time(UTC):93;\r\nnothing here\r\n");
  // truncate() does not create a file, so it has to fail here. That is why an empty file is
  // written before it is stretched.
  ASSERT_EQ(truncate(dir.file("huge.csv").c_str(), 0), -1);  // not there yet
  writeText(dir.file("huge.csv"), "");
  // One byte over the limit, 16777217 in all. The added part reads as zeros, so the test need not
  // write 16 MiB itself.
  ASSERT_EQ(truncate(dir.file("huge.csv").c_str(), 16 * 1024 * 1024 + 1), 0);
  const struct {
    std::vector<std::string> words;
    int status;
    std::string err;
  } cases[] = {
      {{"--on-air", "--schedule", dir.file("empty.csv")},
       2,
       "frgcat: " + dir.file("empty.csv") +
           ": 1 bad line skipped, the first at line 2\nfrgcat: " + dir.file("empty.csv") + ": no broadcast in it\n"},
      {{"--on-air", "--schedule", dir.file("huge.csv")},
       2,
       "frgcat: " + dir.file("huge.csv") + ": larger than 16 MiB: not a schedule\n"},
      {{"--on-air", "--schedule", dir.file("missing.csv")}, 1, ""},
      {{"--on-air"}, 2, "frgcat: --on-air needs a schedule: --schedule FILE or FRGCAT_SCHEDULE\n"},
      {{"--on-air", "--season", "C", "--schedule", schedule},
       2,
       "frgcat: --season must be A (summer) or B (winter), not \"C\"\n"},
      {{"--on-air", "--at", "1860", "--schedule", schedule},
       2,
       "frgcat: --at must be a UTC time HHMM from 0000 to 2359, not \"1860\"\n"},
      {{"--on-air", "--serve", "--schedule", schedule}, 2, "frgcat: --on-air and --serve go one at a time\n"},
      {{"--list-memory", "--schedule", schedule},
       2,
       "frgcat: --schedule goes with --on-air, --plan-memory, the scans, the watch and the screen\n"},
  };
  for (const auto& c : cases) {
    Frgcat run(c.words, noPort);
    SCOPED_TRACE(c.words.back());
    EXPECT_EQ(run.wait(), c.status) << run.err();
    // An empty err stands for a message that is not compared word for word: it has to name the
    // missing file.
    if (!c.err.empty()) EXPECT_EQ(run.err(), c.err);
    else EXPECT_NE(run.err().find("missing.csv"), std::string::npos) << run.err();
    EXPECT_EQ(run.out(), "");
  }
}

// Two stations on the simulated band, both in the schedule all day, and one
// the schedule has that is not heard.
TEST_F(ScheduleTest, AScanNamesTheStationsOnAirInItsRowsAndAtItsPeaks) {
  // The first signal does not reach the next 5 kHz step, so 5910 reads the resting 20. The second
  // does: 5920 and 5930 read 120 like 5925 itself.
  writeText(dir.file("band.signals"), "5905 4 200\n5925 10 120\n");
  writeText(dir.file("day.csv"),
            "5905;0000-2400;;D;Alpha & Co;D;Eu;;1;;;\n"
            "5925;0000-2400;;F;Bravo;F,E;WAf;;1;;;\n"
            "5926;0000-2400;;F;Bravo Relay;F;CAf;;1;;;\n"
            "5915;0000-2400;;G;Charlie;E;Eu;;8;;;\n");
  Simulator sim({"--signals", dir.file("band.signals"), "--meter", "20", "--frequency", "9410"});
  const std::string plot = dir.file("band.svg");
  Frgcat scan({"--scan", "5900", "5930", "5", "--mode", "AM", "--schedule", dir.file("day.csv"), "--plot", plot},
              sim.port());
  ASSERT_EQ(scan.wait(), 0) << scan.err();
  // Bravo Relay on 5926 shares the 5925 row, joined by " / " in the same order in all three
  // columns. The language cell is quoted for the comma in "F,E". 5930 stays without a name though
  // it reads 120 and the relay is 4 kHz away.
  EXPECT_EQ(scan.out(),
            "frequency_khz,meter,strength_db,station,language,target\n"
            "5900.00,20,-44,,,\n"
            "5905.00,200,33,Alpha & Co,D,Eu\n"
            "5910.00,20,-44,,,\n"
            "5915.00,20,-44,,,\n"
            "5920.00,120,0,,,\n"
            "5925.00,120,0,Bravo / Bravo Relay,\"F,E / F\",WAf / CAf\n"
            "5930.00,120,0,,,\n");
  const std::string svg = readFile(plot);
  // The ampersand goes into the CSV as it is but has to be escaped in the SVG, which is XML.
  EXPECT_NE(svg.find(">Alpha &amp; Co</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">Bravo / Bravo Relay</text>"), std::string::npos) << svg;

  // A narrow mode hears a row only within 0.5 kHz; --tolerance says otherwise.
  Frgcat narrow({"--scan", "5925", "5925", "5", "--mode", "USB", "--schedule", dir.file("day.csv")}, sim.port());
  ASSERT_EQ(narrow.wait(), 0) << narrow.err();
  // The relay is 1 kHz off, outside the 0.5 kHz, so Bravo stands alone. Equal start and end make a
  // scan of one row.
  EXPECT_EQ(narrow.out(), "frequency_khz,meter,strength_db,station,language,target\n5925.00,120,0,Bravo,\"F,E\",WAf\n");
  Frgcat wide({"--scan", "5925", "5925", "5", "--mode", "USB", "--tolerance", "20", "--schedule", dir.file("day.csv")},
              sim.port());
  ASSERT_EQ(wide.wait(), 0) << wide.err();
  // Alpha & Co on 5905 is exactly 20 kHz from 5925, so the limit itself counts as within the
  // tolerance.
  EXPECT_NE(wide.out().find(",Alpha & Co / Bravo / Bravo Relay,"), std::string::npos)
      << wide.out();  // not Charlie, inactive
}

TEST_F(ScheduleTest, AScanWithABadScheduleSendsNothing) {
  writeText(dir.file("none.csv"), "nothing\n");
  // A receiver that would answer is there, so an empty frame list shows that the schedule was
  // refused before anything was sent.
  Simulator sim;
  Frgcat scan({"--scan", "5900", "5930", "5", "--schedule", dir.file("none.csv")}, sim.port());
  EXPECT_EQ(scan.wait(), 2);
  EXPECT_EQ(scan.err(), "frgcat: " + dir.file("none.csv") + ": 1 bad line skipped, the first at line 1\nfrgcat: " +
                            dir.file("none.csv") + ": no broadcast in it\n");
  EXPECT_TRUE(sim.frames().empty());
}

TEST_F(ScheduleTest, APlanFromWhatIsOnAirIsAChannelFileTheLoadTakes) {
  const std::string plan = dir.file("plan.csv");
  // Four frequencies are on the air at this time, but from channel 51 there is room for two.
  // Without --heard the lowest go first, so 7210 and 9420 are left out.
  Frgcat planning({"--plan-memory", "--at", "1830", "--date", "2026-12-28", "--first", "51", "--output", plan,
                   "--schedule", schedule},
                  noPort);
  ASSERT_EQ(planning.wait(), 0) << planning.err();
  EXPECT_EQ(readFile(plan),
            "channel,frequency_khz,mode,filter,name\n"
            "51,5000.00,AM,wide,WWV\n"
            "52,6070.00,AM,wide,Radio Example\n");
  EXPECT_NE(planning.err().find("frgcat: 2 frequencies on the air left out: channels 51 to 52 are full\n"),
            std::string::npos)
      << planning.err();
  Frgcat dryRun({"--load-memory", plan, "--dry-run"}, noPort);
  ASSERT_EQ(dryRun.wait(), 0) << dryRun.err();
  // The frequency is sent as decimal digit pairs, lowest first, in units of 10 Hz: 5000.00 kHz is
  // 00500000, sent as 00 00 50 00. The channel is plain binary, 51 being 33 in hex. Frequency and
  // mode come before the channel they are stored in.
  EXPECT_NE(dryRun.out().find("00 00 50 00 0A     set frequency 5000.00 kHz\n00 00 00 04 0C     mode 4 (AM wide)\n"
                              "00 00 00 33 03     VFO to channel 51\n"),
            std::string::npos)
      << dryRun.out();
  EXPECT_NE(dryRun.out().find("00 00 00 34 03     VFO to channel 52\n"), std::string::npos) << dryRun.out();

  // Strongest first from a scan's CSV, the stations' columns and all.
  writeText(dir.file("heard.csv"),
            "frequency_khz,meter,strength_db,station,language,target\n"
            "5000.00,60,-20,WWV,-TS,NAm\n"
            "7210.00,180,20,,,\n"
            "9420.00,10,-50,,,\n");
  // The meter readings decide: 180 comes before 60, and 10 falls below the level of 50. 6070 is on
  // the air but not in the scan, so it gets no channel. The name for 7210 comes from the schedule,
  // as its station cell is empty.
  Frgcat heard({"--plan-memory", "--at", "1830", "--date", "2026-12-28", "--heard", dir.file("heard.csv"), "--level",
                "50", "--schedule", schedule},
               noPort);
  ASSERT_EQ(heard.wait(), 0) << heard.err();
  EXPECT_EQ(heard.out(),
            "channel,frequency_khz,mode,filter,name\n"
            "1,7210.00,AM,wide,R\xC3\xA9seau Fran\xC3\xA7"
            "ais\n"
            "2,5000.00,AM,wide,WWV\n");

  // A channel file does have a frequency_khz column, but no meter, so it cannot pass for a scan.
  writeText(dir.file("not-a-scan.csv"), "channel,frequency_khz,mode,filter,name\n");
  Frgcat wrong({"--plan-memory", "--heard", dir.file("not-a-scan.csv"), "--schedule", schedule}, noPort);
  EXPECT_EQ(wrong.wait(), 2);
  EXPECT_NE(wrong.err().find("not-a-scan.csv: line 1: no frequency_khz and meter columns: not a scan's CSV\n"),
            std::string::npos)
      << wrong.err();
}

// The screen with a schedule and the follower: the station on air at the
// followed frequency in row 24, which the screen without a schedule leaves
// blank.
TEST_F(ScheduleTest, TheScreenShowsTheStationOnAirInARowOfItsOwn) {
  writeText(dir.file("day.csv"),
            "5000;0000-2400;;USA;WWV;-TS;NAm;;1;;;\n"
            "7210;0000-2400;;F;R\xE9seau Fran\xE7"
            "ais;F;Eu;;1;;;\n");
  const std::string fifo = dir.file("control");
  Simulator sim({"--frequency", "5000", "--control", fifo}, dir.file("port"));
  const std::string blank(80, ' ');
  {
    Session plain({{"FRGCAT_PORT", dir.file("port")}, {"FRGCAT_FOLLOW", "200"}});
    ASSERT_TRUE(plain.waitFor([](const Capture& c) { return c.text(22, 30, 48) == "Frequency:  5000.00"; }));
    // The mode appearing shows that the follower has read the receiver. Without this wait, row 24
    // could be blank just because nothing had been read yet.
    ASSERT_TRUE(plain.waitFor([](const Capture& c) { return c.text(23, 30, 35) == "USB   "; }, 5000));
    EXPECT_EQ(plain.last().text(24, 1, 80), blank);
    plain.type("q");
    // The first screen has to be gone before the second one opens the same port.
    ASSERT_TRUE(plain.waitExit());
  }
  Session session(
      {{"FRGCAT_PORT", dir.file("port")}, {"FRGCAT_FOLLOW", "200"}, {"FRGCAT_SCHEDULE", dir.file("day.csv")}});
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return c.text(24, 30, 40) == "On air: WWV"; }))
      << session.last().text(24, 1, 80);
  EXPECT_EQ(session.last().text(24, 1, 29), std::string(29, ' '));
  writeControl(fifo, "7211");  // within 2.5 kHz, in USB: not heard as the row
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return c.text(22, 30, 48) == "Frequency:  7211.00"; }));
  // The station shown before must be wiped, not left standing, once the frequency has moved away
  // from it.
  ASSERT_TRUE(session.waitFor([&](const Capture& c) { return c.text(24, 1, 80) == blank; }));
  // 0.3 kHz off the schedule's 7210, within the 0.5 kHz of a narrow mode. Columns 30 to 52 are 23
  // characters, counting each accented letter as one although it takes two bytes.
  writeControl(fifo, "7210.3");
  EXPECT_TRUE(session.waitFor([](const Capture& c) {
    return c.text(24, 30, 52) == "On air: R\u00E9seau Fran\u00E7ais";
  })) << session.last().text(24, 1, 80);
  session.type("q");
  EXPECT_TRUE(session.waitExit());
}

}  // namespace
}  // namespace frgcat::e2e
