// SPDX-License-Identifier: GPL-3.0-or-later
// The whole main cycle on a fake terminal and a fake receiver: which bytes each
// key puts on the line, and what the screen shows.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "control/MainCycle.h"
#include "support/KeyDialogues.h"
#include "support/ProgramRig.h"

namespace frgcat {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::kStatusRequest;
using testing::statusBlock;

// Runs the whole main cycle against a fake terminal, receiver and clock, and compares the bytes
// sent and the screen left behind. Keys are queued before the cycle starts. A test then either
// ends with the quit key, in which case the cycle returns, or lets the terminal run dry, in which
// case the rig throws StopRequested and the screen can be inspected where the program was waiting.
// Passing false for answers leaves the status request unanswered, which leads to the timeout.
struct Rig : testing::ProgramRig {
  explicit Rig(bool answers = true) {
    if (answers) device.answer(kStatusRequest, statusBlock(1420000));
  }

  // Runs the cycle until it returns; the keys are all typed up front.
  void run(const std::string& keys) {
    // High enough for the dialogues to finish, yet still a bound: a run that waits for a key that
    // was not typed ends in an exception instead of hanging.
    terminal.maxEmptyReads = 20000;
    // One call for each character hands the keys over as separate reads, unlike the typed-ahead
    // test, which sends its keys in one.
    for (char c : keys) terminal.type(std::string(1, c));
    runMainCycle(program);
  }
};

std::string hex(const Bytes& bytes) {
  std::string out;
  // Two digits, a blank and the closing zero.
  char buffer[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X ", b);
    out += buffer;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

constexpr const char* S = "00 00 00 00 10 0D";  // the status request of every pass

// The keys of a dialogue as the fake terminal takes them, ending with "q" to
// leave the cycle unless the dialogue quits by itself.
std::string typedKeys(const std::vector<std::string>& steps) {
  std::string keys;
  for (const std::string& step : steps) {
    // Enter is the one named key known here. Another name in braces fails the test, since typing
    // its letters would press unrelated command keys.
    if (step == "{Enter}") keys += '\r';
    else if (step.size() > 2 && step.front() == '{')
      ADD_FAILURE() << "no key named " << step << " on the fake terminal";
    else keys += step;
  }
  // The quit key is added unless the last step already is one, so that run() gets the cycle to
  // return.
  if (steps.empty() || (steps.back() != "q" && steps.back() != "Q")) keys += 'q';
  return keys;
}

TEST(MainCycle, EachKeySendsItsFramesAndGoesOnAsTabled) {
  for (const testing::KeyDialogue& d : testing::keyDialogues()) {
    // Some dialogues are marked for end-to-end runs and do not apply to this rig.
    if (d.level == testing::KeyDialogue::EndToEndOnly) continue;
    const std::string keys = typedKeys(d.steps);
    SCOPED_TRACE(std::string(d.name) + ": " + keys);
    Rig rig;
    rig.run(keys);
    // The table lists what follows the first status request, so that request is put in front.
    std::string all = S;
    for (const std::string& frame : d.frames) all += " " + frame;
    EXPECT_EQ(hex(rig.device.written()), all);
  }
}

// The menu keeps a command key typed ahead over and over sixteen times, as
// many as a PC's keyboard buffer held; the rest is refused with one bell.
TEST(MainCycle, AKeyTypedAheadIsKeptSixteenTimes) {
  struct Case {
    int typed;
    int passes;
    bool bell;
  };
  // The numbers stand on both sides of the limit: 16 repeats pass without a bell, the 17th is
  // refused, and 40 give no more passes than 16. The q at the end of the same read still gets
  // through.
  for (const Case& c : {Case{15, 15, false}, Case{16, 16, false}, Case{17, 16, true}, Case{40, 16, true}}) {
    SCOPED_TRACE(c.typed);
    Rig rig;
    rig.terminal.type(std::string(static_cast<std::size_t>(c.typed), '0') + "q");  // in one read
    runMainCycle(rig.program);
    // One status request for the start and one more for each key that was kept.
    std::string reads = S;
    for (int pass = 0; pass < c.passes; ++pass) reads += std::string(" ") + S;
    EXPECT_EQ(hex(rig.device.written()), reads);
    EXPECT_EQ(rig.terminal.written.find('\a') != std::string::npos, c.bell);
  }
}

TEST(MainCycle, FirstScreenAndQuit) {
  Rig rig;
  rig.run("q");
  EXPECT_EQ(rig.row(1), "                                       CAT program for the FRG-100");
  EXPECT_EQ(rig.row(16), " Quit ----------------- [Q]        and scan skip set.");
  const Cell& menu = rig.console.screen().cell(3, 2);
  EXPECT_EQ(menu.foreground, 14);
  EXPECT_EQ(menu.background, 1);
  for (int r = 22; r <= 25; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(rig.row(r), "");  // cleared by the quit
    EXPECT_EQ(rig.console.screen().cell(r, 1).background, 0);
  }
  EXPECT_EQ(rig.console.screen().cursorRow(), 22);
  EXPECT_EQ(rig.console.screen().cursorColumn(), 1);
}

TEST(MainCycle, BandShowsTheFrequencyAndDialoguesDrawWhereTheyShould) {
  // Prompts are written over the band's old text. With "-" the prompt is one character shorter
  // than the frequency line, so the final 0 of 14200.00 remains after "5=Quit"; that 0 is
  // expected.
  struct Case {
    const char* keys;  // typed, and then the dialogue waits for more
    int row;
    const char* text;
  } cases[] = {
      {"", 22, "                             Frequency: 14200.00"},
      {"-", 22, "                           Up=8  Down=2  5=Quit0"},
      {"4", 22, "                              6=Up 4=Down  5=Quit"},
      {"5", 22, "                   4 LSB  5] USB, 6] CW, 1] Am wide, 2] Am narrow"},
      {"3", 22, "                             Channel?"},
      {"*", 22, "                     Channel? (ENTER for main menu)?"},
      {"/", 22, "                             Frequency in KHz?"},
      {"/30000\r", 22, "                             Frequency in KHz?"},
      {"I", 24, "Press ENTER...?"},
      {"I\r", 25, "Press ENTER...?"},
      {"I\r\r", 17, "                       Press ENTER...?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Rig rig;
    rig.terminal.maxEmptyReads = 50;  // then the rig stops the program where it waits
    for (const char* k = c.keys; *k; ++k) rig.terminal.type(std::string(1, *k));
    EXPECT_THROW(runMainCycle(rig.program), StopRequested);
    EXPECT_EQ(rig.row(c.row), c.text);
  }
}

TEST(MainCycle, KeyEightLeavesTheScreenAsItWas) {
  Rig rig;
  rig.terminal.maxEmptyReads = 50;
  rig.terminal.type("6");
  EXPECT_THROW(runMainCycle(rig.program), StopRequested);
  // A copy, taken as the reference: key 6 redraws the screen, and key 8 in a second rig has to end
  // with the same cells, colours and cursor.
  const Screen before = rig.console.screen();
  Rig other;
  other.terminal.maxEmptyReads = 50;
  other.terminal.type("8");
  EXPECT_THROW(runMainCycle(other.program), StopRequested);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(other.console.screen().cell(r, c), before.cell(r, c)) << r << "," << c;
  EXPECT_EQ(other.console.screen().cursorRow(), before.cursorRow());
  EXPECT_EQ(other.console.screen().cursorColumn(), before.cursorColumn());
}

TEST(ErrorTrap, NoPortShowsSixtyEightAndRestartsAfterEnter) {
  Rig rig;
  // The failed open is what the trap reports as 68 on row 23.
  rig.device.failOpen(ENOENT);
  rig.terminal.maxEmptyReads = 50;
  // Text is not accepted at the trap's prompt; a bare Enter is. The fresh "?" on row 24, without
  // the abc, shows that a new pass has begun.
  rig.terminal.type("abc\r");  // refused at the trap's prompt
  rig.terminal.type("\r");     // accepted: a new pass, the same picture
  EXPECT_THROW(runMainCycle(rig.program), StopRequested);
  EXPECT_EQ(rig.row(22), "");
  EXPECT_EQ(rig.row(23), " 68");
  EXPECT_EQ(rig.row(24), "?");
  EXPECT_EQ(rig.console.screen().cell(23, 2).background, 3);
  EXPECT_EQ(rig.console.screen().cell(23, 2).foreground, 0);
  EXPECT_EQ(rig.device.opens(), 0);
}

TEST(ErrorTrap, ChannelOutOfRangeShowsFiveInsideTheBand) {
  Rig rig;
  rig.terminal.maxEmptyReads = 50;
  // The first 3 opens the channel dialogue and the remaining 300 is the channel. It fits an
  // integer but not a byte, hence error 5 and not 6.
  for (char k : std::string("3300\r")) rig.terminal.type(std::string(1, k));
  EXPECT_THROW(runMainCycle(rig.program), StopRequested);
  EXPECT_EQ(rig.row(22), "                             Channel? 300");
  EXPECT_EQ(rig.row(24), " 5");
  EXPECT_EQ(rig.row(25), "?");
}

TEST(ErrorTrap, SilentReceiverTimesOutAfterTheBound) {
  Rig rig(/*answers=*/false);
  rig.terminal.maxEmptyReads = 5;
  const std::int64_t start = rig.clock.nowMs();
  EXPECT_THROW(runMainCycle(rig.program), StopRequested);
  EXPECT_EQ(rig.row(23), " 24");
  // Measured on the rig's clock: the read must wait at least two seconds before giving up with
  // error 24.
  EXPECT_GE(rig.clock.nowMs() - start, 2000);
}

TEST(ErrorTrap, DsrHeldDownStopsACommandBeforeAnyByte) {
  for (const char* key : {"1", "7", "8", "-", "4", "5", "/", "*"}) {
    SCOPED_TRACE(key);
    Rig rig;
    rig.terminal.maxEmptyReads = 50;
    // The drop is timed 50 ms ahead and the quiet reads come before the key, so the opening status
    // request still goes out and the command is the first to meet the lowered line.
    rig.device.setLinesAt(rig.clock.nowMs() + 50, true, false);  // DSR drops after the status read
    rig.terminal.quiet(10);
    rig.terminal.type(key);
    const std::int64_t start = rig.clock.nowMs();
    EXPECT_THROW(runMainCycle(rig.program), StopRequested);
    // Nothing beyond the first status request may be on the line, even after the wait of ten
    // seconds or more.
    EXPECT_EQ(hex(rig.device.written()), std::string(S));
    EXPECT_GE(rig.clock.nowMs() - start, 10000);
    bool shown = false;
    // The dialogues leave the cursor on different rows, so the error number is looked for anywhere
    // in the band.
    for (int r = 22; r <= 25; ++r) shown = shown || rig.row(r) == " 24";
    EXPECT_TRUE(shown);
  }
}

TEST(ErrorTrap, CtrlCAtThePromptBreaksOff) {
  Rig rig;
  rig.device.failOpen(ENOENT);
  rig.terminal.type("12");
  rig.terminal.type("\x03");
  EXPECT_THROW(runMainCycle(rig.program), BreakRequested);
  // The break is printed right after the digits already typed at the prompt.
  EXPECT_EQ(rig.row(24), "? 12*Break*");
  // Left with the error: what it was and what to do, for standard error.
  const std::string report = rig.program.lastError.report();
  // Searching backwards from position 0 can match at the very start alone, so this tests the
  // beginning of the report.
  EXPECT_EQ(report.rfind("frgcat: error 68 Device unavailable: ", 0), 0u) << report;
  EXPECT_NE(report.find(". Set FRGCAT_PORT to your serial port"), std::string::npos) << report;
}

TEST(StatusRead, CtrlCWhileTheReceiverIsSilentBreaksOffAtOnce) {
  Rig rig(/*answers=*/false);
  rig.terminal.type("\x03");
  const std::int64_t start = rig.clock.nowMs();
  EXPECT_THROW(runMainCycle(rig.program), BreakRequested);
  // The wait for the receiver looks at the keyboard in steps, so the break must come within about
  // one step and not after the two-second timeout.
  EXPECT_LE(rig.clock.nowMs() - start, 100 + CatLink::kReadWatchStepMs);
  EXPECT_EQ(rig.row(22), "Wait...");
  EXPECT_EQ(rig.row(23), "*Break*");
  EXPECT_EQ(hex(rig.device.written()), std::string(S));
  EXPECT_FALSE(rig.program.lastError.pending());  // no error was shown
}

TEST(StatusRead, KeysOtherThanCtrlCWaitForTheBlock) {
  Rig rig;
  // Both keys are queued before the status block is in. They must survive the read: 0 then causes
  // a second pass with its own request, and q ends the cycle.
  rig.terminal.type("0");
  rig.terminal.type("q");
  rig.run("");
  EXPECT_EQ(hex(rig.device.written()), std::string(S) + " " + S);
}

TEST(StatusRead, AFrequencyTheReceiverCannotHoldIsShownAndMarked) {
  struct Case {
    // In 10 Hz steps, so 5'000 is 50.00 kHz. Both limits, 50.00 and 30000.00, count as valid; one
    // step beyond either is marked. The value is shown as received, even when it is marked.
    long tenHz;
    const char* row22;
    bool marked;
  } cases[] = {
      {5'000, "                             Frequency:    50.00", false},
      {3'000'000, "                             Frequency: 30000.00", false},
      {4'999, "                             Frequency:    49.99", true},
      {3'000'001, "                             Frequency: 30000.01", true},
      {0, "                             Frequency:     0.00", true},
      {4'341'504, "                             Frequency: 43415.04", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tenHz);
    Rig rig(/*answers=*/false);
    rig.device.answer(kStatusRequest, statusBlock(c.tenHz));
    rig.terminal.maxEmptyReads = 50;
    rig.terminal.type("6");  // a redraw keeps the mark
    EXPECT_THROW(runMainCycle(rig.program), StopRequested);
    EXPECT_EQ(rig.row(22), c.row22);
    EXPECT_EQ(rig.row(23), c.marked ? "             not a frequency the receiver can hold: check the line" : "");
    // The band keeps its colour and the cursor its place whether or not the warning is there.
    EXPECT_EQ(rig.console.screen().cell(23, 14).background, 3);
    EXPECT_EQ(rig.console.screen().cursorRow(), 23);
    EXPECT_EQ(rig.console.screen().cursorColumn(), 1);
  }
}

}  // namespace
}  // namespace frgcat
