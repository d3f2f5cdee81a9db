// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/LineEditor.h"

namespace frgcat {
namespace {

// Presses keys on a LineEditor and checks the line, the position, the insert mode and the outcome
// of each press. Keys are texts: one character, or a NUL and a scan code for keys without one. The
// Typist does the pressing and adds up the beeps, while keeping just the last outcome, so a test
// can bring the editor into a state and then look at one more key. The editor draws nothing; it
// tells its caller from which position the line has to be redrawn.
std::string scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }
std::string ctrl(int code) { return std::string(1, static_cast<char>(code)); }

// The codes for arrows, Home, End and paging are those the KeyDecoder tests expect, so decoded
// keys can be pressed here as they are.
const std::string Up = scan(72), Down = scan(80), Left = scan(75), Right = scan(77);
const std::string Home = scan(71), End = scan(79), PgUp = scan(73), PgDn = scan(81);
const std::string Ins = scan(82), Del = scan(83), F1 = scan(59), F10 = scan(68);
const std::string CtrlLeft = scan(115), CtrlRight = scan(116), CtrlEnd = scan(117);
const std::string CtrlPgDn = scan(118), CtrlHome = scan(119);
const std::string AltQ = scan(16), AltA = scan(30), AltM = scan(50), Alt1 = scan(120);
// As texts these are control characters too: Backspace equals ctrl(8), Tab ctrl(9) and Enter
// ctrl(13), so cases naming either form press the same key.
const std::string Enter = "\r", Esc = "\x1b", Backspace = "\b", Tab = "\t";

// Presses each key; a key of several characters that is not a scan-code key
// text is typed as that many character keys.
struct Typist {
  LineEditor editor;
  int beeps = 0;
  // Replaced at every press, so after a run of keys it tells about the final one only.
  LineEditor::Outcome last;

  explicit Typist(const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
      // "123" becomes three presses. Left also has more than one character but starts with a NUL,
      // so it goes in whole.
      if (key.size() > 1 && key[0] != '\0') {
        for (char c : key) press(std::string(1, c));
      } else {
        press(key);
      }
    }
  }
  void press(const std::string& key) {
    last = editor.press(key);
    if (last.beep) ++beeps;
  }
};

struct EditCase {
  const char* name;
  std::vector<std::string> keys;
  std::string line;
  // Counted from 0; at the end of the line it equals the length.
  int position;
  bool insert;
  int beeps;
};

TEST(LineEditor, KeySequencesGiveLinePositionAndInsertMode) {
  // In "ab, cd ef" the words start at 0, 4 and 7, and the end is 9: comma and blank both separate,
  // so word moves go 9, 7, 4, 0 and back. In the cases that insert, Ins comes after the moves
  // because a move ends insert mode. Typing 345 before the 2 of 12 replaces the 2 and adds the
  // rest, giving 1345. Tab writes blanks up to the next multiple of 8, so 5 from position 3; when
  // overwriting, these replace what stood there.
  const std::vector<EditCase> cases = {
      {"typing", {"12"}, "12", 2, false, 0},
      {"case kept, high codes taken", {"aB", "\xC8"}, "aB\xC8", 3, false, 0},
      {"overwrite before the 2", {"12", Left, "9"}, "19", 2, false, 0},
      {"insert before the 2", {"12", Left, Ins, "9"}, "192", 2, true, 0},
      {"Ctrl+R is Insert", {"12", Left, ctrl(18), "9"}, "192", 2, true, 0},
      {"Insert twice is off", {"12", Left, Ins, Ins, "9"}, "19", 2, false, 0},
      {"overwrite past the end adds", {"12", Left, "345"}, "1345", 4, false, 0},
      {"Backspace at the end", {"123", Backspace}, "12", 2, false, 0},
      {"Backspace inside", {"123", Left, Backspace}, "13", 1, false, 0},
      {"Ctrl+H is Backspace", {"123", ctrl(8)}, "12", 2, false, 0},
      {"Backspace at 0 takes the character there", {"12", Home, Backspace}, "2", 0, false, 0},
      {"Backspace on an empty line", {Backspace}, "", 0, false, 0},
      {"Delete at the position", {"123", Home, Del}, "23", 0, false, 0},
      {"Delete at the end does nothing", {"123", Del}, "123", 3, false, 0},
      {"Left at 0 stays", {"1", Home, Left}, "1", 0, false, 0},
      {"Ctrl+] is Left", {"12", ctrl(29)}, "12", 1, false, 0},
      {"Right inside moves", {"12", Home, Right}, "12", 1, false, 0},
      {"Right at the end adds a blank", {"12", Right}, "12 ", 3, false, 0},
      {"Ctrl+\\ is Right", {"12", ctrl(28)}, "12 ", 3, false, 0},
      {"Home", {"123", Home}, "123", 0, false, 0},
      {"Ctrl+K is Home", {"123", ctrl(11)}, "123", 0, false, 0},
      {"End", {"123", Home, End}, "123", 3, false, 0},
      {"Ctrl+N is End", {"123", Home, ctrl(14)}, "123", 3, false, 0},
      {"word left from the end", {"ab, cd ef", CtrlLeft}, "ab, cd ef", 7, false, 0},
      {"word left over the gap", {"ab, cd ef", CtrlLeft, CtrlLeft}, "ab, cd ef", 4, false, 0},
      {"word left to the start", {"ab, cd ef", CtrlLeft, CtrlLeft, CtrlLeft}, "ab, cd ef", 0, false, 0},
      {"word left from the gap", {"ab, cd", Home, Right, Right, Right, ctrl(2)}, "ab, cd", 0, false, 0},
      {"word right", {"ab, cd ef", Home, CtrlRight}, "ab, cd ef", 4, false, 0},
      {"word right twice", {"ab, cd ef", Home, CtrlRight, ctrl(6)}, "ab, cd ef", 7, false, 0},
      {"word right to the end", {"ab, cd ef", Home, CtrlRight, CtrlRight, CtrlRight}, "ab, cd ef", 9, false, 0},
      {"word right from a gap", {"a  b", Home, Right, CtrlRight}, "a  b", 3, false, 0},
      {"Ctrl+End cuts the rest", {"12345", Home, Right, Right, CtrlEnd}, "12", 2, false, 0},
      {"Ctrl+E is Ctrl+End", {"12345", Home, ctrl(5)}, "", 0, false, 0},
      {"Esc after 123", {"123", Esc}, "", 0, false, 0},
      {"Ctrl+U is Esc", {"123", Left, ctrl(21)}, "", 0, false, 0},
      {"typing after Esc", {"123", Esc, "4"}, "4", 1, false, 0},
      {"Tab at 0 types eight", {Tab}, "        ", 8, false, 0},
      {"Tab at 3 types to 8", {"abc", Tab}, "abc     ", 8, false, 0},
      {"Tab at 8 types eight", {"abcdefgh", ctrl(9)}, "abcdefgh        ", 16, false, 0},
      {"Tab overwrites", {"abcdefghij", Home, Tab}, "        ij", 8, false, 0},
      {"Tab inserts", {"ab", Home, Ins, Tab}, "        ab", 8, true, 0},
      {"Tab overwriting past the end", {"abcd", Home, Right, Tab}, "a       ", 8, false, 0},
      {"Ctrl+J only ends insert mode", {"12", Ins, ctrl(10)}, "12", 2, false, 0},
      {"Up beeps", {"12", Ins, Up}, "12", 2, true, 1},
      {"Down beeps", {"12", Down}, "12", 2, false, 1},
      {"Ctrl+Home beeps", {"12", CtrlHome}, "12", 2, false, 1},
      {"Ctrl+PgDn beeps", {"12", CtrlPgDn}, "12", 2, false, 1},
      {"Alt+letters beep", {"12", AltQ, AltA, AltM}, "12", 2, false, 3},
      {"Ctrl+G and Ctrl+L beep", {"12", ctrl(7), ctrl(12)}, "12", 2, false, 2},
      {"ignored keys", {"12", Ins, F1, F10, PgUp, PgDn, Alt1, ctrl(1), ctrl(20), ctrl(26)}, "12", 2, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Typist run(c.keys);
    EXPECT_EQ(run.editor.line(), c.line);
    EXPECT_EQ(run.editor.position(), c.position);
    EXPECT_EQ(run.editor.insertMode(), c.insert);
    EXPECT_EQ(run.beeps, c.beeps);
  }
}

TEST(LineEditor, KeysThatEndInsertMode) {
  struct Case {
    std::string key;
    bool insertAfter;
  };
  const std::vector<Case> cases = {
      {Left, false}, {Right, false},   {Home, false},     {End, false},    {CtrlLeft, false}, {CtrlRight, false},
      {Esc, false},  {CtrlEnd, false}, {ctrl(10), false}, {"x", true},     {Backspace, true}, {Del, true},
      {Tab, true},   {Up, true},       {F1, true},        {ctrl(1), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.key));
    // Leaves the editor at position 1 of 5, where a key has characters on both sides to act on.
    // Ins has to be last, since Home and Right would switch the mode off again.
    Typist run({"abc d", Home, Right, Ins});
    // Without this, every row expecting false would pass even if Ins had done nothing.
    ASSERT_TRUE(run.editor.insertMode());
    run.press(c.key);
    EXPECT_EQ(run.editor.insertMode(), c.insertAfter);
  }
}

TEST(LineEditor, EnterAndBreakEndTheEditing) {
  for (const std::string& key : {Enter, ctrl(13)}) {
    Typist run({"12", key});
    EXPECT_TRUE(run.last.done);
    EXPECT_EQ(run.editor.line(), "12");
  }
  Typist run({"12", ctrl(3)});
  EXPECT_TRUE(run.last.breakOff);
  // A break is told apart from Enter by its own flag and leaves done unset, so a caller looking at
  // done alone would go on editing. The line typed so far stays.
  EXPECT_FALSE(run.last.done);
  EXPECT_EQ(run.editor.line(), "12");
}

TEST(LineEditor, TheLineHoldsAtMost255Characters) {
  Typist run({std::string(255, 'x')});
  // The 255th character still fits without a beep; the next one is the first to be turned away.
  EXPECT_EQ(run.beeps, 0);
  run.press("y");
  EXPECT_EQ(run.beeps, 1);
  // -1 means that nothing has to be redrawn, as the refused key left the line as it was.
  EXPECT_EQ(run.last.changedFrom, -1);
  EXPECT_EQ(run.editor.line(), std::string(255, 'x'));
  EXPECT_EQ(run.editor.position(), 255);

  run.press(Right);  // the blank it would add does not fit either
  EXPECT_EQ(run.beeps, 2);
  EXPECT_EQ(run.editor.line().size(), 255U);

  run.press(Home);
  run.press(Ins);
  run.press("y");  // inserting would push the line to 256
  EXPECT_EQ(run.beeps, 3);
  EXPECT_EQ(run.editor.position(), 0);
  // The second Ins switches back to overwriting. The position is still 0, as the refused key did
  // not move it.
  run.press(Ins);
  run.press("y");  // overwriting keeps the length
  EXPECT_EQ(run.beeps, 3);
  EXPECT_EQ(run.editor.line(), "y" + std::string(254, 'x'));
}

TEST(LineEditor, TabStopsAtTheLimitWithABeep) {
  // From 250 the next tab stop is 256, which takes 6 blanks. Five fit, the sixth is refused, and
  // that gives the one beep.
  Typist run({std::string(250, 'x'), Tab});
  EXPECT_EQ(run.beeps, 1);
  EXPECT_EQ(run.editor.line(), std::string(250, 'x') + std::string(5, ' '));
  EXPECT_EQ(run.editor.position(), 255);
}

TEST(LineEditor, ChangedFromNamesTheFirstPositionToRedraw) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::string key;
    // The first position whose character may differ after the key, or -1 if the line stayed the
    // same.
    int changedFrom;
  };
  // The position counts after the change: Backspace in 123 with the cursor at 2 takes away the 2,
  // so redrawing starts at 1. Ctrl+End at 1 starts there too, because the cut-off rest has to be
  // wiped. Esc starts at 0 wherever the cursor was, but reports -1 if the line was already empty.
  const std::vector<Case> cases = {
      {"typed at the end", {"12"}, "3", 2},
      {"overwritten inside", {"123", Home, Right}, "x", 1},
      {"inserted inside", {"123", Home, Right, Ins}, "x", 1},
      {"Backspace inside", {"123", Left}, Backspace, 1},
      {"Backspace at 0", {"123", Home}, Backspace, 0},
      {"Delete", {"123", Home, Right}, Del, 1},
      {"Delete at the end", {"123"}, Del, -1},
      {"Esc", {"123", Left}, Esc, 0},
      {"Esc on an empty line", {}, Esc, -1},
      {"Ctrl+End", {"123", Left, Left}, CtrlEnd, 1},
      {"Tab", {"abc"}, Tab, 3},
      {"Right at the end", {"ab"}, Right, 2},
      {"a move", {"123"}, Home, -1},
      {"a beep", {"123"}, Up, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Typist run(c.before);
    run.press(c.key);
    EXPECT_EQ(run.last.changedFrom, c.changedFrom);
  }
}

TEST(LineEditor, ActionOfOddKeyTexts) {
  EXPECT_EQ(LineEditor::actionOf(""), LineEditor::Action::Ignore);
  // A NUL announces a scan code, and with none behind it there is no key to act on.
  EXPECT_EQ(LineEditor::actionOf(std::string(1, '\0')), LineEditor::Action::Ignore);
  // Two characters without a leading NUL are not one key, which is why the Typist takes such
  // strings apart before pressing.
  EXPECT_EQ(LineEditor::actionOf("ab"), LineEditor::Action::Ignore);
  EXPECT_EQ(LineEditor::actionOf(" "), LineEditor::Action::Character);
}

}  // namespace
}  // namespace frgcat
