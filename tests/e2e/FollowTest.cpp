// SPDX-License-Identifier: GPL-3.0-or-later
// Following the dial (FRGCAT_FOLLOW) against the virtual receiver turned
// while it runs: the band follows, a silent receiver is shown and left
// behind, keys still come first, and without the setting nothing changes.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "Harness.h"

namespace frgcat::e2e {
namespace {

// The cases drive two processes from outside: the virtual receiver, through its control fifo and
// signals, and frgcat, through keys typed into its tmux session. Results are read from screen
// captures, from the frames the receiver logged and from the trace file. Three cases share the
// Following fixture, which ties both processes to one port path; the other two do without it, one
// to leave FRGCAT_FOLLOW unset and one because it needs no session.
constexpr int Black = 0, Cyan = 3;
// The requests are compared as text with Simulator::frames(), so they must keep the log's
// spelling: five bytes in upper-case hex with single spaces. Spelled otherwise, a count would be 0
// and the no-read check below would pass without testing anything.
const std::string kOperatingRequest = "00 00 00 02 10";
const std::string kMeterRequest = "00 00 00 00 F7";
const std::string kStatusRequest = "00 00 00 00 10";

struct Following {
  explicit Following(const std::string& period = "200", std::vector<std::string> simArguments = {})
      : sim(withControl(simArguments, dir.file("control")), dir.file("port")),
        session({{"FRGCAT_PORT", dir.file("port")}, {"FRGCAT_FOLLOW", period}, {"FRGCAT_TRACE", dir.file("trace")}}) {}
  static std::vector<std::string> withControl(std::vector<std::string> arguments, const std::string& fifo) {
    arguments.insert(arguments.end(), {"--control", fifo});
    return arguments;
  }
  // Columns 30 to 48 are 19 cells, 11 for the label and 8 for the number, so shown must be padded
  // to eight characters: " 7050.00", not "7050.00".
  bool showsFrequency(const std::string& shown, int timeoutMs = 5000) {
    return session.waitFor([&](const Capture& c) { return c.text(22, 30, 48) == "Frequency: " + shown; }, timeoutMs);
  }
  // Reads the log afresh on each call and counts from the start of the run, so callers compare two
  // counts to see new requests.
  int count(const std::string& frame) const {
    const std::vector<std::string> frames = sim.frames();
    return static_cast<int>(std::count(frames.begin(), frames.end(), frame));
  }

  // Declaration order matters: the folder must exist before file() names paths in it, and the
  // Simulator constructor returns only once the port is there, so frgcat starts with a port to
  // open. Destruction runs backwards, ending the session before the receiver.
  TempDir dir;
  Simulator sim;
  Session session;
};

std::string bar(int full) {
  std::string out;
  for (int i = 0; i < 15; ++i) out += i < full ? "\u2588" : "\u2591";
  return out;
}

TEST(Following, TheBandFollowsTheDialAndShowsModeAndMeter) {
  Following f("200", {"--meter", "0x80"});
  ASSERT_TRUE(f.showsFrequency("14200.00")) << f.session.last().dump();
  ASSERT_TRUE(f.session.waitFor([](const Capture& c) { return c.text(23, 30, 57) == "USB   S " + bar(8) + " 0x80"; }))
      << f.session.last().dump();
  // Column 38 is the first cell of the bar: the text starts at 30 and "USB   S " takes eight
  // cells.
  EXPECT_EQ(f.session.last().cell(23, 38).background, Cyan);
  EXPECT_EQ(f.session.last().cell(23, 38).foreground, Black);

  // The dial turned on the receiver: the band follows within a period and a read.
  const auto start = std::chrono::steady_clock::now();
  writeControl(f.dir.file("control"), "7050");
  ASSERT_TRUE(f.showsFrequency(" 7050.00", 2000)) << f.session.last().dump();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // Tighter than the 2000 ms wait above, so a band that follows too slowly is reported with its
  // time instead of as a missing screen.
  EXPECT_LT(took.count(), 1000);
  ::testing::Test::RecordProperty("ms_dial_to_screen", static_cast<int>(took.count()));

  writeControl(f.dir.file("control"), "meter 0xF0");
  ASSERT_TRUE(f.session.waitFor([](const Capture& c) { return c.text(23, 30, 57) == "USB   S " + bar(15) + " 0xF0"; }))
      << f.session.last().dump();

  // CW from the mode dialogue: set with code 2, read back as CW with the wide filter.
  f.session.type("5");
  ASSERT_TRUE(f.session.waitForText(22, "                   4 LSB")) << f.session.last().dump();
  f.session.type("6");
  ASSERT_TRUE(f.session.waitFor([](const Capture& c) { return c.text(23, 30, 35) == "CW-W  "; }))
      << f.session.last().dump();
  f.session.type("q");
  ASSERT_TRUE(f.session.waitExit());
  EXPECT_EQ(f.session.exitStatus(), 0);
}

TEST(Following, ASilentReceiverIsShownOnRowTwentyThreeAndFollowedAgainOnceItAnswers) {
  Following f("200");
  ASSERT_TRUE(f.session.waitFor([](const Capture& c) { return c.text(23, 30, 35) == "USB   "; }))
      << f.session.last().dump();
  // A stopped process keeps its descriptors open, so the port stays and only the answers cease.
  ASSERT_EQ(::kill(f.sim.pid(), SIGSTOP), 0);
  ASSERT_TRUE(
      f.session.waitFor([](const Capture& c) { return c.text(23, 30, 56) == "no answer from the receiver"; }, 3000))
      << f.session.last().dump();
  // One copy serves the checks below, so colour and trap row are judged on the very screen that
  // matched.
  const Capture shown = f.session.last();
  EXPECT_EQ(shown.cell(23, 30).background, Cyan);
  EXPECT_EQ(shown.text(24, 1, 2), "  ");  // no trap
  EXPECT_FALSE(f.session.exited());

  ASSERT_EQ(::kill(f.sim.pid(), SIGCONT), 0);
  writeControl(f.dir.file("control"), "9999");
  // The back-off is at most 5 s, then a read and its answer.
  ASSERT_TRUE(f.showsFrequency(" 9999.00", 8000)) << f.session.last().dump();
  ASSERT_TRUE(f.session.waitFor([](const Capture& c) { return c.text(23, 30, 35) == "USB   "; }))
      << f.session.last().dump();
  const std::string trace = readFile(f.dir.file("trace"));
  EXPECT_NE(trace.find("follow: no answer"), std::string::npos) << trace;
  EXPECT_NE(trace.find("follow: the receiver answers again"), std::string::npos) << trace;
}

TEST(Following, AKeyIsActedOnAtOnceAndNothingIsReadWhileItsCommandRuns) {
  Following f("100");
  ASSERT_TRUE(f.session.waitFor([](const Capture& c) { return c.text(23, 30, 35) == "USB   "; }))
      << f.session.last().dump();
  const auto start = std::chrono::steady_clock::now();
  f.session.type("-");
  ASSERT_TRUE(f.session.waitForText(22, "                           Up=8  Down=2  5=Quit", 1000))
      << f.session.last().dump();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  // A position in the log rather than a time: frames logged later are found from this index on.
  const auto framesBefore = static_cast<long>(f.sim.frames().size());
  usleep(800000);  // eight periods in Fast up/down
  f.session.type("8");
  f.session.type("5");
  ASSERT_TRUE(f.showsFrequency("15200.00")) << f.session.last().dump();
  // Leaving reads the status before following goes on: that request closes
  // the span in which no read went out.
  const std::vector<std::string> frames = f.sim.frames();
  // Both ends of the span must be iterators into this one copy; another call to frames() returns a
  // different vector.
  const auto during = frames.begin() + framesBefore;
  const auto leaving = std::find(during, frames.end(), kStatusRequest);
  // Without this check a missing status request would stretch the span to the end of the log and
  // count reads made after following resumed.
  ASSERT_NE(leaving, frames.end()) << f.sim.log();
  EXPECT_EQ(std::count(during, leaving, kOperatingRequest) + std::count(during, leaving, kMeterRequest), 0)
      << f.sim.log();
  // Back at the menu, following goes on.
  const int readsAtMenu = f.count(kOperatingRequest);
  EXPECT_TRUE(waitUntil([&] { return f.count(kOperatingRequest) > readsAtMenu; }, 2000));
}

TEST(Following, WithoutTheSettingNoShortReadGoesOut) {
  TempDir dir;
  Simulator sim({}, dir.file("port"));
  Session session({{"FRGCAT_PORT", dir.file("port")}});
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return c.text(22, 30, 48) == "Frequency: 14200.00"; }))
      << session.last().dump();
  usleep(1000000);  // ten periods of the shortest following
  // A fresh capture, since last() still holds the screen from before the sleep.
  EXPECT_EQ(session.capture().row(23), std::string(80, ' '));
  const std::vector<std::string> frames = sim.frames();
  EXPECT_EQ(frames, std::vector<std::string>{kStatusRequest});
}

TEST(Following, ASettingThatIsNoPeriodIsRefusedBeforeTheScreen) {
  // 99 and 3600001 lie one step outside the accepted range; "200ms" begins with a valid number and
  // must still be refused as a whole.
  for (const char* value : {"99", "0", "fast", "200ms", "-5", "3600001"}) {
    SCOPED_TRACE(value);
    // Standard error is merged into the output, which is compared in full, so a single byte of
    // screen drawing before the refusal would fail the case.
    const std::string command = "FRGCAT_FOLLOW='" + std::string(value) + "' " + frgcatBinary() + " 2>&1 </dev/null";
    const CommandRun run = runCommand(command);
    EXPECT_EQ(WEXITSTATUS(run.status), 2);
    EXPECT_EQ(run.output, "frgcat: FRGCAT_FOLLOW must be a period in whole milliseconds from 100 to 3600000, not \"" +
                              std::string(value) + "\"\n");
  }
}

}  // namespace
}  // namespace frgcat::e2e
