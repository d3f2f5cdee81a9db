// Every menu key's dialogue against the virtual receiver: the bytes the
// receiver got, what it made of them, and what the operator saw.
#include <gtest/gtest.h>

#include "Harness.h"

namespace frgcat::e2e {
namespace {

constexpr const char* S = "00 00 00 00 10";  // the status request of every pass

bool atMenu(const Capture& c) { return c.text(22, 30, 40) == "Frequency: "; }

// A step is typed literally, or sent as a tmux key name when it is in braces.
void play(Session& session, const std::vector<std::string>& steps) {
  for (const std::string& step : steps) {
    if (step.size() > 2 && step.front() == '{') session.keys({step.substr(1, step.size() - 2)});
    else session.type(step);
  }
}

struct Dialogue {
  const char* name;
  std::vector<std::string> steps;
  std::vector<std::string> frames;  // after the first status request
  std::map<std::string, std::string> state;
  bool bell = false;
};

void PrintTo(const Dialogue& d, std::ostream* os) { *os << d.name; }

class Dialogues : public ::testing::TestWithParam<Dialogue> {};

TEST_P(Dialogues, ReceiverGetsTheBytesAndTakesThem) {
  const Dialogue& d = GetParam();
  Simulator sim({"--frequency", "14200"});
  Session session({{"FRGCAT_PORT", sim.port()}});
  ASSERT_TRUE(session.waitFor(atMenu, 8000)) << session.last().dump();
  play(session, d.steps);
  std::vector<std::string> expected{S};
  expected.insert(expected.end(), d.frames.begin(), d.frames.end());
  EXPECT_TRUE(waitUntil([&] { return sim.frames().size() >= expected.size(); }, 10000));
  EXPECT_TRUE(session.waitFor(atMenu, 8000)) << session.last().dump();
  usleep(200000);  // anything further would show up now
  EXPECT_EQ(sim.frames(), expected) << sim.log();
  const auto state = sim.state();
  for (const auto& [key, value] : d.state) EXPECT_EQ(state.at(key), value) << key;
  EXPECT_EQ(session.bells() > 0, d.bell);
  EXPECT_EQ(sim.log().find("rejected"), std::string::npos) << sim.log();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Dialogues,
    ::testing::Values(
        Dialogue{"Frequency14200", {"/", "14200", "{Enter}"}, {"00 00 42 01 0A", S}, {{"frequency", "1420000"}}},
        Dialogue{"Frequency7050", {"/", "7050", "{Enter}"}, {"00 50 70 00 0A", S}, {{"frequency", "705000"}}},
        Dialogue{"Frequency999", {"/", "999", "{Enter}"}, {"00 99 09 00 0A", S}, {{"frequency", "99900"}}},
        Dialogue{"Frequency50", {"/", "50", "{Enter}"}, {"00 50 00 00 0A", S}, {{"frequency", "5000"}}},
        Dialogue{"Frequency5", {"/", "5", "{Enter}"}, {"00 05 00 00 0A", S}, {{"frequency", "1420000"}}},
        Dialogue{"FrequencyEnterAlone", {"/", "{Enter}"}, {"00 00 00 00 0A", S}, {}},
        Dialogue{"Frequency29999", {"/", "29999", "{Enter}"}, {"00 99 99 02 0A", S}, {{"frequency", "2999900"}}},
        Dialogue{"FrequencyRefusedThenTaken",
                 {"/", "30000", "{Enter}", "123456", "{Enter}", "14.2", "{Enter}", "1a2", "{Enter}", "7050", "{Enter}"},
                 {"00 50 70 00 0A", S},
                 {{"frequency", "705000"}},
                 true},
        Dialogue{"RecallChannels",
                 {"*", "12", "{Enter}", "53", "{Enter}", "0.4", "{Enter}", "12.5", "{Enter}", "13.5", "{Enter}", "{Enter}"},
                 {"00 00 00 0C 02", "00 00 00 35 02", "00 00 00 00 02", "00 00 00 0C 02", "00 00 00 0E 02",
                  "00 00 00 00 02", S},
                 {},
                 true},
        Dialogue{"RecallBelowZeroIsErrorFive", {"*", "-1", "{Enter}", "{Enter}"}, {S}, {}},
        Dialogue{"RecallFarOutIsErrorSix", {"*", "40000", "{Enter}", "{Enter}"}, {S}, {}, true},
        Dialogue{"StoreChannel", {"3", "5", "{Enter}"}, {"00 00 00 05 03", S}, {{"memory", "5 1420000 1"}}},
        Dialogue{"StoreEnterAlone", {"3", "{Enter}"}, {"00 00 00 00 03", S}, {}},
        Dialogue{"Megahertz", {"-", "8", "8", "2", "6", "4", "5"}, {"00 00 01 00 07", "00 00 01 00 07", "00 00 01 00 08", S},
                 {{"frequency", "1520000"}}},
        Dialogue{"FineTune", {"4", "6", "6", "4", "8", "2", "5"}, {"00 00 00 00 8E", "00 00 00 00 8E", "00 00 00 01 8E", S},
                 {{"frequency", "1420001"}}},
        Dialogue{"ModeUsb", {"5", "5"}, {"00 00 00 01 0C"}, {{"mode", "1"}}},
        Dialogue{"ModeLsb", {"5", "4"}, {"00 00 00 00 0C"}, {{"mode", "0"}}},
        Dialogue{"ModeCw", {"5", "6"}, {"00 00 00 02 0C"}, {{"mode", "2"}}},
        Dialogue{"ModeAmWide", {"5", "1"}, {"00 00 00 04 0C"}, {{"mode", "4"}}},
        Dialogue{"ModeAmNarrow", {"5", "2"}, {"00 00 00 05 0C"}, {{"mode", "5"}}},
        Dialogue{"ModeUnknownKey", {"5", "3"}, {}, {}},
        Dialogue{"ModeCursorKey", {"5", "{Up}"}, {}, {}},
        Dialogue{"VfoKeyOne", {"1"}, {"00 00 00 00 05", S}, {{"operation", "vfo"}}},
        Dialogue{"VfoKeyTwo", {"2"}, {"00 00 00 00 05", S}, {{"operation", "vfo"}}},
        Dialogue{"LockTwice", {"7", "7"}, {"00 00 00 01 04", "00 00 00 01 04"}, {{"lock", "1"}}},
        Dialogue{"Unlock", {"7", "8"}, {"00 00 00 01 04", "00 00 00 00 04"}, {{"lock", "0"}}},
        Dialogue{"LockedDialIgnoresTuning", {"7", "-", "8", "5"}, {"00 00 00 01 04", "00 00 01 00 07", S},
                 {{"frequency", "1420000"}}},
        Dialogue{"InterfacePages", {"i", "{Enter}", "{Enter}", "{Enter}"}, {}, {}},
        Dialogue{"InterfacePagesNumberAndRefusal", {"I", "12", "{Enter}", "abc", "{Enter}", "{Enter}", "{Enter}"}, {}, {}}),
    [](const ::testing::TestParamInfo<Dialogue>& param) { return std::string(param.param.name); });

class Dialogue_ : public ::testing::Test {
 protected:
  Dialogue_() : sim({"--frequency", "14200"}), session({{"FRGCAT_PORT", sim.port()}}) {}
  void SetUp() override { ASSERT_TRUE(session.waitFor(atMenu, 8000)) << session.last().dump(); }
  Simulator sim;
  Session session;
};

TEST_F(Dialogue_, FrequencyPromptStandsInTheBand) {
  session.type("/");
  ASSERT_TRUE(session.waitForText(22, "Frequency in KHz? ")) << session.last().dump();
  EXPECT_EQ(session.last().text(22, 30, 47), "Frequency in KHz? ");
  EXPECT_EQ(session.last().row(23), std::string(80, ' '));
  const CursorState cursor = session.cursor();
  EXPECT_EQ(cursor.row, 22);
  EXPECT_EQ(cursor.column, 48);
  EXPECT_TRUE(cursor.visible);
  session.type("30000");
  session.keys({"Enter"});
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
  EXPECT_EQ(session.last().text(22, 28, 48), "Up=8  Down=2  5=Quit0");
  EXPECT_EQ(session.last().text(22, 1, 27), std::string(27, ' '));
  EXPECT_FALSE(session.cursor().visible);
  session.type("5");
}

TEST_F(Dialogue_, FineTuningPromptIsCentred) {
  session.type("4");
  ASSERT_TRUE(session.waitForText(22, "6=Up 4=Down  5=Quit")) << session.last().dump();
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
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return c.row(22).find("12") == std::string::npos; }));
  EXPECT_EQ(session.last().text(22, 22, 53), "Channel? (ENTER for main menu)? ");
  EXPECT_EQ(session.last().row(23), std::string(80, ' '));
  session.keys({"Enter"});
}

TEST_F(Dialogue_, ChannelOutOfRangeShowsTheTrapInTheBand) {
  session.type("3300");
  session.keys({"Enter"});
  ASSERT_TRUE(session.waitForText(24, " 5 ")) << session.last().dump();
  const Capture& c = session.last();
  EXPECT_EQ(c.text(22, 30, 41), "Channel? 300");
  EXPECT_EQ(c.text(24, 1, 3), " 5 ");
  EXPECT_EQ(c.text(25, 1, 2), "? ");
  EXPECT_EQ(c.cell(24, 2).background, 3);
  EXPECT_EQ(sim.frames(), std::vector<std::string>{S});
  session.keys({"Enter"});
  EXPECT_TRUE(session.waitFor(atMenu, 8000));
}

TEST_F(Dialogue_, LockRedrawsAndUnlockChangesNothingOnTheScreen) {
  const std::string before = session.capture().dump();
  const CursorState cursorBefore = session.cursor();
  session.type("7");
  ASSERT_TRUE(waitUntil([&] { return sim.frames().size() == 2; }, 3000));
  usleep(200000);
  EXPECT_EQ(session.capture().dump(), before);
  session.type("8");
  ASSERT_TRUE(waitUntil([&] { return sim.frames().size() == 3; }, 3000));
  usleep(200000);
  EXPECT_EQ(session.capture().dump(), before);
  const CursorState cursorAfter = session.cursor();
  EXPECT_EQ(cursorAfter.row, cursorBefore.row);
  EXPECT_EQ(cursorAfter.column, cursorBefore.column);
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
  ASSERT_TRUE(session.waitFor([](const Capture& c) { return c.row(25).rfind("Press ENTER...? ", 0) == 0 &&
                                                               c.row(24).rfind("Redo from start", 0) == 0; }))
      << session.last().dump();
  session.keys({"Enter"});
  ASSERT_TRUE(session.waitForText(17, "                       Press ENTER...? ")) << session.last().dump();
  EXPECT_EQ(session.last().text(3, 1, 51), "  I would be very glad to receive programming tips.");
  session.keys({"Enter"});
  ASSERT_TRUE(session.waitFor(atMenu)) << session.last().dump();
  EXPECT_EQ(session.last().text(22, 30, 48), "Frequency: 14200.00");
  EXPECT_EQ(sim.frames(), std::vector<std::string>{S});
}

}  // namespace
}  // namespace frgcat::e2e
