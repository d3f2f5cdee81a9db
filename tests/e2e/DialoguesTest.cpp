// SPDX-License-Identifier: GPL-3.0-or-later
// Every menu key's dialogue against the virtual receiver: the bytes the
// receiver got, what it made of them, and what the operator saw.
#include <gtest/gtest.h>

#include "Harness.h"
#include "support/KeyDialogues.h"

namespace frgcat::e2e {
namespace {

// Runs the program in a terminal session against a simulated receiver and checks both ends: the
// frames the receiver got, and the text, colours and cursor on the screen. One suite replays a
// shared table of key dialogues, a fixture looks closely at single prompts, and a stress test
// opens many sessions on one simulator. The simulator has to exist before the session, which is
// given its port. The program runs at its own pace, so tests wait for a text, a frame or the menu
// before they type on or compare.
constexpr const char* S = "00 00 00 00 10";  // the status request of every pass

using testing::KeyDialogue;

// A frame as the virtual receiver reports it: its five bytes, without the
// line end some frames carry on the line.
std::string withoutLineEnd(const std::string& frame) {
  const std::string lineEnd = " 0D";
  // Five bytes as hex with spaces take 14 characters, so only a longer frame can carry a line end.
  // \"00 00 00 00 0D\" keeps its last byte; \"00 00 00 00 10 0D\" loses the extra one.
  return frame.size() > 14 && frame.ends_with(lineEnd) ? frame.substr(0, frame.size() - lineEnd.size()) : frame;
}

std::vector<KeyDialogue> endToEndDialogues() {
  std::vector<KeyDialogue> cases;
  for (const KeyDialogue& d : testing::keyDialogues())
    if (d.level != KeyDialogue::CycleOnly) cases.push_back(d);
  return cases;
}

class Dialogues : public ::testing::TestWithParam<KeyDialogue> {};

TEST_P(Dialogues, ReceiverGetsTheBytesAndTakesThem) {
  const KeyDialogue& d = GetParam();
  Simulator sim({"--frequency", "14200"});
  Session session({{"FRGCAT_PORT", sim.port()}});
  ASSERT_TRUE(session.waitFor(atMenu, 8000)) << session.last().dump();
  session.play(d.steps);
  // The program sends the status request before any key is typed, so it leads the list in each
  // dialogue.
  std::vector<std::string> expected{S};
  for (const std::string& frame : d.frames) expected.push_back(withoutLineEnd(frame));
  EXPECT_TRUE(waitUntil([&] { return sim.frames().size() >= expected.size(); }, 10000));
  EXPECT_TRUE(session.waitFor(atMenu, 8000)) << session.last().dump();
  // Every key has been acted on once the mode dialogue, typed after them, shows.
  EXPECT_TRUE(session.everyKeyActedOn()) << session.last().dump();
  // The wait above is content with enough frames. This comparison also catches one too many, a
  // wrong byte or a wrong order.
  EXPECT_EQ(sim.frames(), expected) << sim.log();
  const auto state = sim.state();
  // Compares only the values the dialogue names. A key the simulator does not report makes at()
  // throw, which fails the test.
  for (const auto& [key, value] : d.state) EXPECT_EQ(state.at(key), value) << key;
  EXPECT_EQ(session.bells() > 0, d.bell);
  EXPECT_EQ(sim.log().find("rejected"), std::string::npos) << sim.log();
}

INSTANTIATE_TEST_SUITE_P(Keys, Dialogues, ::testing::ValuesIn(endToEndDialogues()),
                         [](const ::testing::TestParamInfo<KeyDialogue>& param) {
                           // The test framework takes only letters, digits and underscores here
                           // and no name twice, so the names in the dialogue table have to keep to
                           // that.
                           return std::string(param.param.name);
                         });

class Dialogue_ : public ::testing::Test {
 protected:
  Dialogue_() : sim({"--frequency", "14200"}), session({{"FRGCAT_PORT", sim.port()}}) {}
  // A fatal failure here keeps the test body from running, so each body can count on the menu
  // being up.
  void SetUp() override { ASSERT_TRUE(session.waitFor(atMenu, 8000)) << session.last().dump(); }
  // Must stay declared before session, whose constructor call asks it for the port.
  Simulator sim;
  Session session;
};

TEST_F(Dialogue_, FrequencyPromptStandsInTheBand) {
  session.type("/");
  ASSERT_TRUE(session.waitForText(22, "Frequency in KHz? ")) << session.last().dump();
  // Rows and columns count from 1 and both ends are included: the 18 characters fill columns 30 to
  // 47, which puts the cursor on 48.
  EXPECT_EQ(session.last().text(22, 30, 47), "Frequency in KHz? ");
  EXPECT_EQ(session.last().row(23), std::string(80, ' '));
  const CursorState cursor = session.cursor();
  EXPECT_EQ(cursor.row, 22);
  EXPECT_EQ(cursor.column, 48);
  EXPECT_TRUE(cursor.visible);
  session.type("30000");
  session.keys({"Enter"});
  // One column wider than the prompt: a blank in column 48 shows that the refused 30000 has been
  // wiped, not just that the prompt is still there.
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return c.text(22, 30, 48) == "Frequency in KHz?  "; }));
  EXPECT_EQ(session.bells(), 1);
  session.keys({"Escape"});  // nothing typed: stays
  session.type("14200");
  session.keys({"Enter"});
  EXPECT_TRUE(session.waitFor([](const Capture& c) { return c.text(22, 30, 48) == "Frequency: 14200.00"; }));
}

TEST_F(Dialogue_, MegahertzPromptLeavesTheLastDigitShowing) {
  session.type("-");
  ASSERT_TRUE(session.waitForText(22, "Up=8  Down=2  5=Quit")) << session.last().dump();
  // The 20 characters of the prompt cover columns 28 to 47. \"Frequency: 14200.00\" ran from 30 to
  // 48, so its last 0 is left standing behind \"Quit\".
  EXPECT_EQ(session.last().text(22, 28, 48), "Up=8  Down=2  5=Quit0");
  EXPECT_EQ(session.last().text(22, 1, 27), std::string(27, ' '));
  EXPECT_FALSE(session.cursor().visible);
  session.type("5");
}

TEST_F(Dialogue_, FineTuningPromptIsCentred) {
  session.type("4");
  ASSERT_TRUE(session.waitForText(22, "6=Up 4=Down  5=Quit")) << session.last().dump();
  // 30 blanks, 19 characters and 31 blanks make up the full 80 columns, so here nothing of the
  // frequency may be left over.
  EXPECT_EQ(session.last().row(22), std::string(30, ' ') + "6=Up 4=Down  5=Quit" + std::string(31, ' '));
}

TEST_F(Dialogue_, ModeChoicesCoverTheFrequency) {
  session.type("5");
  ASSERT_TRUE(session.waitForText(22, "4 LSB")) << session.last().dump();
  EXPECT_EQ(session.last().text(22, 20, 65), "4 LSB  5] USB, 6] CW, 1] Am wide, 2] Am narrow");
  EXPECT_EQ(session.last().row(22).find("Frequency"), std::string::npos);
  session.type("5");
  EXPECT_TRUE(session.waitFor([](const Capture& c) { return c.text(22, 30, 48) == "Frequency: 14200.00"; }));
}

TEST_F(Dialogue_, RecallAsksAgainOnAClearedBand) {
  session.type("*");
  ASSERT_TRUE(session.waitForText(22, "Channel? (ENTER for main menu)? ")) << session.last().dump();
  EXPECT_EQ(session.last().text(22, 22, 53), "Channel? (ENTER for main menu)? ");
  session.type("12");
  session.keys({"Enter"});
  // The prompt is on the screen already, so waiting for its text would succeed at once. That the
  // typed 12 disappears is what shows the prompt was drawn anew.
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return c.row(22).find("12") == std::string::npos; }));
  EXPECT_EQ(session.last().text(22, 22, 53), "Channel? (ENTER for main menu)? ");
  EXPECT_EQ(session.last().row(23), std::string(80, ' '));
  session.keys({"Enter"});
}

TEST_F(Dialogue_, ChannelOutOfRangeShowsTheTrapInTheBand) {
  // The first 3 is the menu key that opens the channel prompt; the other three digits are the
  // channel, 300.
  session.type("3300");
  session.keys({"Enter"});
  ASSERT_TRUE(session.waitForText(24, " 5 ")) << session.last().dump();
  const Capture& c = session.last();
  EXPECT_EQ(c.text(22, 30, 41), "Channel? 300");
  EXPECT_EQ(c.text(24, 1, 3), " 5 ");
  EXPECT_EQ(c.text(25, 1, 2), "? ");
  EXPECT_EQ(c.cell(24, 2).background, 3);
  // Still only the status request: the channel out of range was not sent to the receiver.
  EXPECT_EQ(sim.frames(), std::vector<std::string>{S});
  session.keys({"Enter"});
  EXPECT_TRUE(session.waitFor(atMenu, 8000));
}

// The mode dialogue typed after every other key: once it shows, every key
// before it has been acted on. What the screen and the cursor show with it
// open, and once it has closed with nothing sent ("3") and the main screen is
// before's again.
struct AfterTheSentinel {
  std::string asking;
  CursorState askingCursor;
  CursorState backCursor;
};

// Call it with the main screen up and before holding that same screen. The dialogue's screen and
// cursor are recorded while it stands open, as the 3 then closes it; the second cursor is read
// only once the whole screen equals before again.
AfterTheSentinel openAndCloseTheSentinel(Session& session, const Capture& before) {
  AfterTheSentinel seen{};
  EXPECT_TRUE(session.everyKeyActedOn()) << session.last().dump();
  seen.asking = session.last().dump();
  seen.askingCursor = session.cursor();
  session.type("3");
  EXPECT_TRUE(session.waitFor([&](const Capture& c) { return c.dump() == before.dump(); }))
      << "before:\n"
      << before.dump() << "after:\n"
      << session.last().dump();
  seen.backCursor = session.cursor();
  return seen;
}

// Both records must come from the same session, so that a difference can only stem from the keys
// typed between them.
void expectSameScreens(const AfterTheSentinel& seen, const AfterTheSentinel& untouched) {
  EXPECT_EQ(seen.asking, untouched.asking);
  EXPECT_EQ(seen.askingCursor.row, untouched.askingCursor.row);
  EXPECT_EQ(seen.askingCursor.column, untouched.askingCursor.column);
  EXPECT_EQ(seen.askingCursor.visible, untouched.askingCursor.visible);
  EXPECT_EQ(seen.backCursor.row, untouched.backCursor.row);
  EXPECT_EQ(seen.backCursor.column, untouched.backCursor.column);
  EXPECT_EQ(seen.backCursor.visible, untouched.backCursor.visible);
}

TEST_F(Dialogue_, LockRedrawsAndUnlockChangesNothingOnTheScreen) {
  const Capture before = session.capture();
  // Recorded before any lock key, this is the measure for both later rounds.
  const AfterTheSentinel untouched = openAndCloseTheSentinel(session, before);
  // Opening and closing the mode dialogue has sent nothing, so the counts below are those of the
  // lock keys alone.
  ASSERT_EQ(sim.frames().size(), 1u) << sim.log();
  session.type("7");
  ASSERT_TRUE(waitUntil([&] { return sim.frames().size() == 2; }, 3000));
  expectSameScreens(openAndCloseTheSentinel(session, before), untouched);
  session.type("8");
  ASSERT_TRUE(waitUntil([&] { return sim.frames().size() == 3; }, 3000));
  expectSameScreens(openAndCloseTheSentinel(session, before), untouched);
  // One status request, one frame for 7 and one for 8; the three rounds of the mode dialogue added
  // none.
  EXPECT_EQ(sim.frames().size(), 3u) << sim.log();
}

TEST_F(Dialogue_, InterfacePagesAndBack) {
  session.type("I");
  ASSERT_TRUE(session.waitForText(24, "Press ENTER...? ")) << session.last().dump();
  const Capture page1 = session.last();
  EXPECT_EQ(page1.text(1, 24, 46), "┌─────────────────────┐");
  EXPECT_EQ(page1.text(7, 1, 12), "   +12V ───┤");
  EXPECT_EQ(page1.text(23, 55, 57), "┌┼┐");
  EXPECT_EQ(page1.cell(12, 1).background, 1);
  EXPECT_EQ(page1.cell(7, 4).foreground, 14);
  EXPECT_EQ(page1.cell(25, 1).background, 1);
  session.keys({"Enter"});
  ASSERT_TRUE(session.waitForText(25, "Press ENTER...? ")) << session.last().dump();
  EXPECT_EQ(session.last().text(24, 1, 65), "This was not in the original posting I received via the Internet.");
  session.type("abc");
  session.keys({"Enter"});
  // The prompt stood in row 25 before the wrong answer too, so the wait also asks for the message
  // in the row above it. rfind from position 0 tests how a row starts.
  ASSERT_TRUE(session.waitFor([](const Capture& c) {
    return c.row(25).rfind("Press ENTER...? ", 0) == 0 && c.row(24).rfind("Redo from start", 0) == 0;
  })) << session.last().dump();
  session.keys({"Enter"});
  ASSERT_TRUE(session.waitForText(17, "                       Press ENTER...? ")) << session.last().dump();
  EXPECT_EQ(session.last().text(3, 1, 51), "  I would be very glad to receive programming tips.");
  session.keys({"Enter"});
  ASSERT_TRUE(session.waitFor(atMenu)) << session.last().dump();
  EXPECT_EQ(session.last().text(22, 30, 48), "Frequency: 14200.00");
  // Paging through the screens and back has sent nothing to the receiver.
  EXPECT_EQ(sim.frames(), std::vector<std::string>{S});
}

// Ctrl+C typed right behind a key at the frequency prompt breaks off every
// time: the two in one write, as a quick hand sends them, or one after the
// other, again and again.
TEST(DialogueStress, KeyThenCtrlCAtTheFrequencyPromptBreaksEachTime) {
  Simulator sim({"--fast"});
  int broken = 0;
  constexpr int kRuns = 200;
  for (int run = 0; run < kRuns; ++run) {
    Session session({{"FRGCAT_PORT", sim.port()}});
    ASSERT_TRUE(session.waitFor(atMenu, 8000)) << session.last().dump();
    session.type("/");
    ASSERT_TRUE(session.waitForText(22, "Frequency in KHz? ")) << session.last().dump();
    // Goes through the digits 0 to 9 as the runs go on: run 13 types a 3. Even digits therefore go
    // out in one write with the Ctrl+C, odd ones in a write of their own.
    const auto digit = static_cast<std::uint8_t>('0' + run % 10);
    if (run % 2 == 0) session.sendBytes({digit, 0x03});
    else session.sendBytes({digit}), session.keys({"C-c"});
    // A lost Ctrl+C is recorded without ending the loop, so the final count can tell how many of
    // the runs broke off.
    if (session.waitFor([](const Capture& c) { return c.row(22).find("*Break*") != std::string::npos; }, 3000))
      ++broken;
    else ADD_FAILURE() << "run " << run << ": Ctrl+C lost\n" << session.last().dump();
    // Each run's program has to end before the next one opens the same simulator's port.
    ASSERT_TRUE(session.typeUntilExit("x"));
  }
  EXPECT_EQ(broken, kRuns);
}

}  // namespace
}  // namespace frgcat::e2e
