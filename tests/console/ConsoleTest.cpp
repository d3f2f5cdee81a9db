// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/Text.h"
#include "support/FakeClock.h"
#include "support/FakeTerminal.h"

namespace frgcat {
namespace {

using testing::FakeClock;
using testing::FakeTerminal;

// Drives a Console against a fake terminal and a fake clock, so that waits are measured in fake
// time and the written bytes can be compared exactly. The tests type bytes into the terminal, poll
// keys from the console and look at what the terminal counted, such as empty reads, writes and
// suspends. Output goes the other way: calls change the picture or ask for a bell, and flush sends
// what is new in one write. As the first flush paints the whole screen, tests of later output
// flush once and measure from there.
class ConsoleTest : public ::testing::Test {
 protected:
  // Members are built from the top down, so the clock has to stand before the terminal, and both
  // before the console that is built from them.
  FakeClock clock;
  FakeTerminal terminal{clock};
  Console console{terminal, clock};
};

TEST_F(ConsoleTest, PollKeyWithNothingTypedGivesEmptyAfterOneShortWait) {
  console.flush();
  const std::int64_t before = clock.nowMs();
  const int readsBefore = terminal.emptyReads;
  EXPECT_EQ(console.pollKey(), "");
  EXPECT_EQ(terminal.emptyReads, readsBefore + 1);  // one read, no spinning
  const std::int64_t waited = clock.nowMs() - before;
  EXPECT_GT(waited, 0);  // it waits on the terminal, which spares the processor
  EXPECT_LE(waited, 100);
}

// Records each serve; due in dueMs from the first watch.
struct CountingSource final : WaitSource {
  int dueMs = -1;
  int watched = 0;
  std::vector<std::int64_t> servedAt;
  int watch(std::vector<pollfd>& fds, std::int64_t) override {
    ++watched;
    // poll skips a negative descriptor, so this entry can't wake a wait; it is there to be counted
    // again in serve.
    fds.push_back({-1, POLLIN, 0});
    return dueMs;
  }
  void serve(std::span<const pollfd> fds, std::int64_t nowMs) override {
    EXPECT_EQ(fds.size(), 1u);  // its own descriptors only
    servedAt.push_back(nowMs);
  }
};

TEST_F(ConsoleTest, WaitSourcesAreServedInQuietWaitsOnlyAndBoundTheWait) {
  CountingSource source;
  source.dueMs = 30;
  console.addWaitSource(source);
  console.flush();
  const std::int64_t start = clock.nowMs();
  EXPECT_EQ(console.pollKey(), "");
  ASSERT_EQ(source.servedAt.size(), 1u);
  EXPECT_EQ(source.servedAt[0], start + 30);  // its deadline cut the 100 ms wait short

  terminal.type("7");
  EXPECT_EQ(console.pollKey(), "7");
  EXPECT_EQ(source.servedAt.size(), 1u);  // a key came: not served in that wait

  console.removeWaitSource(source);
  EXPECT_EQ(console.pollKey(), "");
  EXPECT_EQ(source.servedAt.size(), 1u);
  // Two polls ran while the source was added, the quiet one and the one that got the 7; the third,
  // after its removal, no longer asks it.
  EXPECT_EQ(source.watched, 2);
}

TEST_F(ConsoleTest, CtrlZSuspendsAndIsNoKey) {
  // The literal is split because a hex escape takes in every hex digit after it: \x1a2 would be
  // one number, too large for a char.
  terminal.type(
      "1\x1a"
      "2");
  EXPECT_EQ(console.pollKey(), "1");
  // The suspend has happened by the time the 1 is handed out: Ctrl+Z acts when its bytes are read
  // in, not when its turn among the keys would come.
  EXPECT_EQ(terminal.suspends, 1);
  EXPECT_EQ(console.pollKey(), "2");
  EXPECT_EQ(console.pollKey(), "");
  EXPECT_EQ(terminal.suspends, 1);
}

TEST_F(ConsoleTest, KeysComeOutOneAtATimeInOrder) {
  terminal.type("q\x1bOP");
  EXPECT_EQ(console.pollKey(), "q");
  // ESC O P is F1. A key without a character comes out as a NUL followed by its scan code, here
  // 59.
  EXPECT_EQ(console.pollKey(), (std::string{'\0', 59}));
  EXPECT_EQ(console.pollKey(), "");
  EXPECT_EQ(upperCase("q"), "Q");
}

TEST_F(ConsoleTest, EscAloneArrivesAfterItsQuiet) {
  terminal.type("\x1b");
  std::string key;
  int polls = 0;
  while ((key = console.pollKey()).empty() && polls < 100) ++polls;
  EXPECT_EQ(key, "\x1b");
  // 1000 is taken as the clock's starting time, so this asks that at least 50 ms of quiet went by
  // before the Esc was given out.
  EXPECT_GE(clock.nowMs() - 1000, 50);
  EXPECT_LE(polls, 7);  // the waits end at the Esc's deadline, not much later
}

TEST_F(ConsoleTest, WaitKeyWaitsOnTheTerminalEachTime) {
  terminal.type("x");
  EXPECT_EQ(console.waitKey(), "x");
  terminal.maxEmptyReads = 50;  // the fake gives up after that many empty reads
  const std::int64_t start = clock.nowMs();
  EXPECT_THROW(console.waitKey(), StopRequested);
  EXPECT_GE(clock.nowMs() - start, 50 * 100);  // every empty read waited its 100 ms
}

TEST_F(ConsoleTest, FlushWritesOncePerCallAndNothingWhenUnchanged) {
  console.setColours(14, 1, 1);
  console.clearWindow();
  console.flush();
  EXPECT_EQ(terminal.writes, 1);
  const std::size_t firstSize = terminal.written.size();
  EXPECT_GT(firstSize, 2000U);  // every cell of the first picture
  console.flush();
  console.pollKey();
  EXPECT_EQ(terminal.writes, 1);
  console.printText("Wait...");
  console.flush();
  EXPECT_EQ(terminal.writes, 2);
  // The search begins behind the first picture, so the text has to be in the second write itself.
  EXPECT_NE(terminal.written.find("Wait...", firstSize), std::string::npos);
}

TEST_F(ConsoleTest, BeepGoesOutWithTheNextFlush) {
  console.flush();
  const int writes = terminal.writes;
  console.beep();
  EXPECT_EQ(terminal.writes, writes);
  console.flush();
  EXPECT_EQ(terminal.writes, writes + 1);
  EXPECT_EQ(terminal.written.back(), '\a');
  console.flush();
  EXPECT_EQ(terminal.writes, writes + 1);  // rung once only
}

TEST_F(ConsoleTest, ResizeRepaintsEverything) {
  console.setColours(14, 1, 1);
  console.clearWindow();
  console.flush();
  const std::size_t firstSize = terminal.written.size();
  terminal.resizePending = true;
  console.flush();
  const std::string repaint = terminal.written.substr(firstSize);
  // rfind with position 0 can match at the very start only, so this asks whether the repaint
  // begins with the sequence that clears the terminal.
  EXPECT_EQ(repaint.rfind("\x1b[2J", 0), 0U);
  EXPECT_GT(repaint.size(), 2000U);
}

TEST_F(ConsoleTest, TheFirstDrawingAndARepaintClearTheWholeTerminal) {
  console.flush();
  EXPECT_EQ(terminal.written.find("\x1b[2J"), terminal.written.find("\x1b[")) << "cleared before anything drawn";
  const std::size_t firstSize = terminal.written.size();
  console.flush();
  EXPECT_EQ(terminal.written.size(), firstSize);  // once only
  console.repaintAll();
  console.flush();
  const std::string repaint = terminal.written.substr(firstSize);
  EXPECT_EQ(repaint.rfind("\x1b[2J", 0), 0U);
  EXPECT_GT(repaint.size(), 2000U);  // every cell again, whatever the renderer believed was there
}

// Of a command key typed over and over, 16 in a row are kept, the rest
// refused with one bell a burst; other keys typed ahead all stay.
TEST_F(ConsoleTest, CommandKeysRepeatedAheadAreKeptToTheTypeAhead) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;  // each one read; "" a quiet read
    std::string taken;
    int bells;
  };
  const Case cases[] = {
      {"fifty zeros then q", {std::string(50, '0') + "q"}, std::string(16, '0') + "q", 1},
      {"the same over several reads", {std::string(10, '0'), std::string(30, '0'), "q"}, std::string(16, '0') + "q", 1},
      {"answers typed ahead", {"/30000\r123456\r14.2\r1a2\r29999\rq"}, "/30000\r123456\r14.2\r1a2\r29999\rq", 0},
      {"sixteen are not refused", {std::string(16, '7') + "8"}, std::string(16, '7') + "8", 0},
      {"two bursts",
       {std::string(20, '0'), "", "", std::string(20, '8')},
       std::string(16, '0') + std::string(16, '8'),
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own clock, terminal and console, so that neither keys left over nor bells
    // carry on into the next case.
    FakeClock caseClock;
    FakeTerminal caseTerminal(caseClock);
    Console caseConsole(caseTerminal, caseClock);
    for (const std::string& chunk : c.chunks) {
      if (chunk.empty()) caseTerminal.quiet(1);
      else caseTerminal.type(chunk);
    }
    std::string taken;
    // The limit keeps a console that never runs dry from hanging the test; the longest result
    // expected is 32 keys.
    for (int polls = 0; polls < 200; ++polls) {
      const std::string key = caseConsole.pollCommandKey(16);
      taken += key;
      // An empty key alone is no end, since a quiet read gives one too while later chunks still
      // wait. In the two bursts case stopping there would miss the eights.
      if (key.empty() && !caseTerminal.inputLeft()) break;
    }
    // A bell goes out with a flush, so one rung after the last write would be missing from the
    // count without this.
    caseConsole.flush();
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(std::count(caseTerminal.written.begin(), caseTerminal.written.end(), '\a'), c.bells);
  }
}

TEST(ConsoleStop, AStopEndsEveryWaitForAKeyAtOnce) {
  struct TestStop final : StopRequest {
    int signal() const override { return signal_; }
    int signal_ = 0;
  };
  FakeClock clock;
  FakeTerminal terminal(clock);
  // The console goes on asking this object, so changing signal_ later is enough to stop it. 0
  // means that no stop was asked for.
  TestStop stop;
  Console console(terminal, clock, stop);
  terminal.type("a");
  EXPECT_EQ(console.pollKey(), "a");
  stop.signal_ = SIGHUP;
  // A key is ready, yet the stop goes first: waitKey throws instead of handing out the b.
  terminal.type("b");
  int caught = 0;
  try {
    console.waitKey();
  } catch (const StopRequested& requested) {
    caught = requested.signal;
  }
  EXPECT_EQ(caught, SIGHUP);
  // The stop stays in force after it was thrown once, so the next wait ends in the same way.
  EXPECT_THROW(console.pollCommandKey(16), StopRequested);
}

TEST_F(ConsoleTest, DiscardKeysEmptiesBufferDecoderAndTerminal) {
  terminal.type("ab");
  EXPECT_EQ(console.pollKey(), "a");  // "b" waits in the buffer
  terminal.type("cd\x1b[");
  terminal.type("e");
  console.discardKeys();
  EXPECT_FALSE(terminal.inputLeft());
  EXPECT_EQ(console.pollKey(), "");
  terminal.type("A");
  EXPECT_EQ(console.pollKey(), "A");  // not taken as the end of the dropped "ESC ["
}

TEST_F(ConsoleTest, KeyboardBufferDropsBeyondItsSize) {
  terminal.type(std::string(5000, 'k') + "z");
  int keys = 0;
  while (!console.pollKey().empty()) ++keys;
  // Of the 5001 keys typed 4096 are held; the other 905 are lost.
  EXPECT_EQ(keys, 4096);
}

TEST_F(ConsoleTest, CursorShownOnlyWhileALineInputWaits) {
  console.flush();
  EXPECT_NE(terminal.written.find("\x1b[?25l"), std::string::npos);
  const std::size_t mark = terminal.written.size();
  console.screen().setCursor(22, 39);
  console.setCursorShape(CursorShape::Underline);
  console.flush();
  // The whole output is compared: move to row 22, column 39, choose the underline shape, then
  // show. In this order the cursor does not appear before it is in place.
  EXPECT_EQ(terminal.written.substr(mark), "\x1b[22;39H\x1b[4 q\x1b[?25h");
}

TEST_F(ConsoleTest, FinishShowsTheCursorWhereTheLastOperationLeftIt) {
  console.setPrintWindow(22, 25);
  console.clearWindow();
  console.flush();
  const std::size_t mark = terminal.written.size();
  console.finish();
  const std::string tail = terminal.written.substr(mark);
  // ESC [22H names no column and so means column 1, where clearing the window left the cursor. The
  // closing ESC [0 q gives the terminal its default cursor shape back.
  EXPECT_EQ(tail, "\x1b[22H\x1b[4 q\x1b[?25h\x1b[0 q");
}

}  // namespace
}  // namespace frgcat
