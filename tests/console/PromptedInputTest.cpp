// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "console/PromptedInput.h"
#include "core/RunTimeError.h"
#include "support/FakeClock.h"
#include "support/FakeTerminal.h"

namespace frgcat {
namespace {

using testing::FakeClock;
using testing::FakeTerminal;

// The operator types each chunk a while after the one before, so a lone Esc
// has time to count as the Esc key, and keys typed ahead can be told from
// keys typed later. Just before a chunk is handed out the screen is recorded:
// that is what the operator sees while the input waits for those keys.
class PausingTerminal final : public Terminal {
 public:
  struct Wait {
    int cursorRow;
    int cursorColumn;
    CursorShape shape;
    std::vector<std::string> rows;  // rows 1 to 25, index 0 unused
    const std::string& row(int r) const { return rows.at(static_cast<std::size_t>(r)); }
  };

  PausingTerminal(FakeTerminal& inner, FakeClock& clock) : inner_(inner), clock_(clock), lastMs_(clock.nowMs()) {}

  void watch(const Console& console) { console_ = &console; }
  void type(std::string_view bytes, int afterMs = 100) {
    inner_.type(bytes);
    delays_.push_back(afterMs);
  }

  void write(std::string_view bytes) override { inner_.write(bytes); }
  bool takeResize() override { return inner_.takeResize(); }
  bool read(std::string& out, int timeoutMs) override {
    if (delays_.empty()) return inner_.read(out, timeoutMs);
    if (clock_.nowMs() < lastMs_ + delays_.front()) {
      clock_.advance(timeoutMs);
      return false;
    }
    record();
    delays_.pop_front();
    lastMs_ = clock_.nowMs();
    return inner_.read(out, timeoutMs);
  }

  std::vector<Wait> waits;

 private:
  void record() {
    if (console_ == nullptr) return;
    const Screen& screen = console_->screen();
    Wait wait{screen.cursorRow(), screen.cursorColumn(), console_->cursorShape(), {""}};
    for (int row = 1; row <= Screen::kRows; ++row) {
      std::string text;
      for (int column = 1; column <= Screen::kColumns; ++column)
        text += static_cast<char>(screen.cell(row, column).character);
      wait.rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    waits.push_back(std::move(wait));
  }

  FakeTerminal& inner_;
  FakeClock& clock_;
  const Console* console_ = nullptr;
  std::deque<int> delays_;
  std::int64_t lastMs_;
};

// A console whose status band, rows 22 to 25, is cleared black on cyan.
class PromptedInputTest : public ::testing::Test {
 protected:
  PromptedInputTest() {
    terminal.watch(console);
    console.setColours(0, 3, 1);
    useWindow(22, 25);
  }

  void useWindow(int top, int bottom) {
    console.setPrintWindow(top, bottom);
    console.clearWindow();
  }
  // The row as it stands now, trailing blanks cut.
  std::string row(int r) const {
    std::string text;
    for (int column = 1; column <= Screen::kColumns; ++column)
      text += static_cast<char>(console.screen().cell(r, column).character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  const PausingTerminal::Wait& wait(std::size_t index) const {
    EXPECT_LT(index, terminal.waits.size());
    return terminal.waits.at(index);
  }
  static std::string at(int column, const std::string& text) {
    return std::string(static_cast<std::size_t>(column - 1), ' ') + text;
  }
  void expectCursor(const PausingTerminal::Wait& w, int r, int column) const {
    EXPECT_EQ(w.cursorRow, r);
    EXPECT_EQ(w.cursorColumn, column);
  }
  void expectCursorNow(int r, int column) const {
    EXPECT_EQ(console.screen().cursorRow(), r);
    EXPECT_EQ(console.screen().cursorColumn(), column);
  }
  int bells() const { return static_cast<int>(std::count(fake.written.begin(), fake.written.end(), '\a')); }

  FakeClock clock;
  FakeTerminal fake{clock};
  PausingTerminal terminal{fake, clock};
  Console console{terminal, clock};
};

const std::string Home = "\x1b[H", Left = "\x1b[D", Right = "\x1b[C", Up = "\x1b[A", Insert = "\x1b[2~";
const std::string Backspace = "\x7f", Esc = "\x1b", Enter = "\r", CtrlC = "\x03";

TEST_F(PromptedInputTest, PromptAndTypingFollowTheCursor) {
  console.locate(22, 30);
  terminal.type("5");
  terminal.type(Enter);
  EXPECT_EQ(inputNumber(console, "Channel"), 5.0F);

  expectCursor(wait(0), 22, 39);
  EXPECT_EQ(wait(0).rows[22], at(30, "Channel?"));
  EXPECT_EQ(wait(0).shape, CursorShape::Underline);
  expectCursor(wait(1), 22, 40);
  EXPECT_EQ(wait(1).rows[22], at(30, "Channel? 5"));
  expectCursorNow(23, 1);
  EXPECT_EQ(console.cursorShape(), CursorShape::Hidden);
}

TEST_F(PromptedInputTest, EnterAloneGivesZeroOrTheEmptyText) {
  terminal.type(Enter);
  EXPECT_EQ(inputNumber(console, "Channel"), 0.0F);
  expectCursorNow(23, 1);
  terminal.type(Enter);
  EXPECT_EQ(inputText(console, "Frequency in KHz"), "");
  expectCursorNow(24, 1);
  EXPECT_EQ(row(22), "Channel?");
  EXPECT_EQ(row(23), "Frequency in KHz?");
}

TEST_F(PromptedInputTest, TheEmptyPromptShowsOnlyTheQuestionMark) {
  console.locate(23, 1);
  terminal.type("12 34" + Enter);
  EXPECT_EQ(inputNumber(console, ""), 1234.0F);
  expectCursor(wait(0), 23, 3);
  EXPECT_EQ(row(23), "? 12 34");
}

TEST_F(PromptedInputTest, PromptEndingInColumn80StartsTheLineOnABlankCellBelow) {
  console.locate(23, 1);
  console.printText("Z");
  console.locate(22, 72);  // "Channel? " takes columns 72 to 80
  terminal.type("5" + Enter);
  EXPECT_EQ(inputNumber(console, "Channel"), 5.0F);
  expectCursor(wait(0), 23, 1);
  EXPECT_EQ(wait(0).rows[22], at(72, "Channel?"));
  EXPECT_EQ(wait(0).rows[23], "");
  EXPECT_EQ(row(23), "5");
  expectCursorNow(24, 1);
}

TEST_F(PromptedInputTest, RefusedNumberLeavesItsLineAndAsksAgainAtColumn1) {
  for (const std::string line : {"abc", "12abc", "12,5", "1 2,3"}) {
    SCOPED_TRACE(line);
    terminal.waits.clear();
    useWindow(22, 25);
    console.locate(22, 30);
    terminal.type(line + Enter);
    terminal.type("7" + Enter);
    EXPECT_EQ(inputNumber(console, "Channel"), 7.0F);

    const auto& retry = wait(1);
    EXPECT_EQ(retry.rows[22], at(30, "Channel? " + line));
    EXPECT_EQ(retry.rows[23], "");
    EXPECT_EQ(retry.rows[24], "Redo from start");
    EXPECT_EQ(retry.rows[25], "Channel?");
    expectCursor(retry, 25, 10);
  }
}

TEST_F(PromptedInputTest, RefusedTextAsksAgain) {
  terminal.type("14200,5" + Enter);
  terminal.type("  14200  " + Enter);
  EXPECT_EQ(inputText(console, "Frequency in KHz"), "14200");
  EXPECT_EQ(wait(1).rows[22], "Frequency in KHz? 14200,5");
  EXPECT_EQ(wait(1).rows[24], "Redo from start");
  EXPECT_EQ(wait(1).rows[25], "Frequency in KHz?");
}

TEST_F(PromptedInputTest, TooLargeANumberShowsOverflowBeforeTheRetry) {
  useWindow(20, 25);
  terminal.type("1E39" + Enter);
  terminal.type(Enter);
  EXPECT_EQ(inputNumber(console, "Channel"), 0.0F);

  const auto& retry = wait(1);
  const std::vector<std::string> golden = {"Channel? 1E39", "", "Overflow", "Redo from start", "Channel?", ""};
  for (std::size_t i = 0; i < golden.size(); ++i) EXPECT_EQ(retry.rows[20 + i], golden[i]) << "row " << 20 + i;
  expectCursor(retry, 24, 10);
}

TEST_F(PromptedInputTest, EscClearsTheTypedCellsAndReturnsToTheStart) {
  console.locate(22, 30);
  terminal.type("123");
  terminal.type(Esc);
  terminal.type(Enter);
  EXPECT_EQ(inputNumber(console, "Channel"), 0.0F);

  expectCursor(wait(2), 22, 39);
  EXPECT_EQ(wait(2).rows[22], at(30, "Channel?"));
  const Cell& blanked = console.screen().cell(22, 40);
  EXPECT_EQ(blanked.character, ' ');
  EXPECT_EQ(blanked.background, 3);
}

TEST_F(PromptedInputTest, InsertModeShowsABlockCursorAndPutsCharactersIn) {
  terminal.type("12");
  terminal.type(Left + Insert);
  terminal.type("9");
  terminal.type(Enter);
  EXPECT_EQ(inputNumber(console, "Channel"), 192.0F);

  EXPECT_EQ(wait(1).shape, CursorShape::Underline);
  EXPECT_EQ(wait(2).shape, CursorShape::Block);
  expectCursor(wait(3), 22, 12);
  EXPECT_EQ(wait(3).rows[22], "Channel? 192");
  EXPECT_EQ(console.cursorShape(), CursorShape::Hidden);
}

TEST_F(PromptedInputTest, ALongLineWrapsAndBackspaceGoesBackToColumn80Above) {
  console.locate(22, 30);  // typing starts in column 39: 42 cells to the end of the row
  terminal.type(std::string(44, 'x'));
  terminal.type(Backspace + Backspace);
  terminal.type(Backspace);
  terminal.type(Enter);
  EXPECT_EQ(inputText(console, "Channel"), std::string(41, 'x'));

  expectCursor(wait(1), 23, 3);
  EXPECT_EQ(wait(1).rows[23], "xx");
  expectCursor(wait(2), 23, 1);
  EXPECT_EQ(wait(2).rows[23], "");
  expectCursor(wait(3), 22, 80);
  EXPECT_EQ(wait(3).rows[22], at(30, "Channel? " + std::string(41, 'x')));
  expectCursorNow(23, 1);  // the line end went from row 22, where the cursor stood
}

TEST_F(PromptedInputTest, AWrapOnTheBottomRowScrollsAndTheLineIsFollowed) {
  console.locate(25, 30);
  terminal.type(std::string(42, 'x'));
  terminal.type("xx");
  terminal.type(Home + "y");
  terminal.type(Enter);
  EXPECT_EQ(inputText(console, "Channel"), "y" + std::string(43, 'x'));

  // Filling the row leaves the cursor waiting at column 81 (shown in column
  // 80): the window scrolls only with the next character.
  expectCursor(wait(1), 25, 81);
  EXPECT_EQ(wait(1).rows[24], "");
  EXPECT_EQ(wait(1).rows[25], at(30, "Channel? " + std::string(42, 'x')));
  expectCursor(wait(2), 25, 3);
  expectCursor(wait(3), 24, 40);
  EXPECT_EQ(wait(3).rows[24], at(30, "Channel? y" + std::string(41, 'x')));
  EXPECT_EQ(wait(3).rows[25], "xx");
}

// A typed line that ends in column 80 follows the deferred wrap: it takes
// one row, and ENTER one line end.
TEST_F(PromptedInputTest, ALineEndingInColumn80TakesOneRow) {
  struct Case {
    const char* name;
    int top, bottom, row;
  };
  for (const Case& c : {Case{"refused mid-window", 20, 25, 20}, Case{"on the window's last row", 22, 24, 24}}) {
    SCOPED_TRACE(c.name);
    terminal.waits.clear();
    useWindow(c.top, c.bottom);
    console.locate(c.row, 1);
    const std::string typed(78, 'a');  // "? " and 78 characters: columns 1 to 80
    terminal.type(typed);
    terminal.type(Enter);
    terminal.type("7" + Enter);
    EXPECT_EQ(inputNumber(console, ""), 7.0F);
    const auto& full = wait(1);  // the row filled, ENTER not yet pressed
    expectCursor(full, c.row, 81);
    EXPECT_EQ(full.row(c.row), "? " + typed);
    if (c.row < 25) {
      EXPECT_EQ(full.row(c.row + 1), "") << "nothing scrolled or taken early";
    }
    const auto& retry = wait(2);
    const int first = std::min(c.row, c.bottom - 3);  // the rows scroll up as they are used
    const std::vector<std::string> golden = {"? " + typed, "", "Redo from start", "?"};
    for (int i = 0; i < 4; ++i) {
      if (first + i < c.top) continue;  // scrolled out of a window of three rows
      EXPECT_EQ(retry.row(first + i), golden[static_cast<std::size_t>(i)]) << "row " << first + i;
    }
  }
}

// "/" on rows 22-23: once the line's start has scrolled away, the window is
// drawn again from the line wherever the cursor goes.
TEST_F(PromptedInputTest, AWindowWhoseStartScrolledAwayStaysTrueToTheLine) {
  useWindow(22, 23);
  console.locate(22, 30);  // the line starts in column 48: 33 cells left on row 22
  std::string line;
  for (int i = 0; i < 200; ++i) line += static_cast<char>('a' + i % 26);
  terminal.type(line);
  terminal.type(Home);
  terminal.type(Right + Right);
  terminal.type(Esc);
  terminal.type("z");
  terminal.type(Enter);
  EXPECT_EQ(inputText(console, "Frequency in KHz"), "z");

  const std::string prompt = at(30, "Frequency in KHz? ");
  // Home: the start with its prompt on the top row, the cursor on the first character.
  expectCursor(wait(1), 23, 8);  // typed: the start has scrolled away
  expectCursor(wait(2), 22, 48);
  EXPECT_EQ(wait(2).rows[22], prompt + line.substr(0, 33));
  EXPECT_EQ(wait(2).rows[23], line.substr(33, 80));
  expectCursor(wait(3), 22, 50);
  EXPECT_EQ(wait(3).rows[22].substr(49, 1), line.substr(2, 1));
  // Esc: the line empty, the cursor at its start; then "z" shows where it was typed.
  expectCursor(wait(4), 22, 48);
  EXPECT_EQ(wait(4).rows[22], at(30, "Frequency in KHz?"));
  EXPECT_EQ(wait(4).rows[23], "");
  expectCursor(wait(5), 22, 49);
  EXPECT_EQ(wait(5).rows[22], prompt + "z");
}

TEST_F(PromptedInputTest, KeysThatBeepSoundTheBell) {
  terminal.type(std::string(255, 'x'));
  terminal.type("y" + Up);
  terminal.type(Enter);
  EXPECT_EQ(inputText(console, ""), std::string(255, 'x'));
  EXPECT_EQ(bells(), 2);
}

TEST_F(PromptedInputTest, APasteIntoAFullLineRingsOnceAndALaterKeyAgain) {
  for (int chunk = 0; chunk < 40; ++chunk) terminal.type(std::string(250, 'x'), 0);  // 10 000 characters at once
  terminal.type(Up + Up, 0);  // refused for another reason in the same burst
  terminal.type("y");         // after a pause: a burst of its own
  terminal.type(Enter);
  EXPECT_EQ(inputText(console, ""), std::string(255, 'x'));
  EXPECT_EQ(bells(), 3);
  EXPECT_LE(fake.writes, 255 + 10);  // a write per character taken, none per refused key
}

TEST_F(PromptedInputTest, CtrlCPrintsBreakAtTheEndOfTheTextAndDropsTheKeysAfterIt) {
  console.locate(22, 30);
  terminal.type("123");
  terminal.type(Home + CtrlC + "zz");
  float value = 99.0F;
  EXPECT_THROW(value = inputNumber(console, "Channel"), BreakRequested);
  EXPECT_EQ(value, 99.0F);
  EXPECT_EQ(row(22), at(30, "Channel? 123*Break*"));
  expectCursorNow(22, 49);
  EXPECT_EQ(console.cursorShape(), CursorShape::Hidden);
  EXPECT_EQ(console.pollKey(), "");
}

TEST_F(PromptedInputTest, BreakOnRow25BelowTheWindowScrollsTheWholeScreen) {
  console.resetPrintWindow();
  console.locate(1, 1);
  console.printText("top");
  useWindow(22, 24);
  console.locate(25, 66);  // "*Br" fills the row, "eak*" wraps
  terminal.type("123" + CtrlC);
  EXPECT_THROW(inputNumber(console, "Channel"), BreakRequested);
  EXPECT_EQ(row(24), at(66, "Channel? 123*Br"));
  EXPECT_EQ(row(25), "eak*");
  EXPECT_EQ(row(1), "");  // "top" scrolled off: the print window did not hold it
  expectCursorNow(25, 5);
}

TEST_F(PromptedInputTest, ClosingPauseWaitsForAKeyTypedAfterIt) {
  console.resetPrintWindow();
  console.locate(21, 1);
  console.printText("above");
  console.setPrintWindow(22, 24);
  console.locate(25, 1);
  console.printText("*Break*");
  terminal.type("a", 0);     // typed ahead: thrown away
  terminal.type("k", 1000);  // the key that ends the pause
  closingPause(console);

  EXPECT_FALSE(fake.inputLeft());
  EXPECT_EQ(terminal.waits.size(), 2U);
  EXPECT_EQ(terminal.waits.back().shape, CursorShape::Hidden);
  EXPECT_GE(clock.sleeps(), 1);
  // Both line ends on row 25 scroll all 25 rows, not just the print window.
  EXPECT_EQ(row(19), "above");
  EXPECT_EQ(row(23), "*Break*");
  EXPECT_EQ(row(24), "Hit any key to return to system");
  expectCursorNow(25, 1);
}

}  // namespace
}  // namespace frgcat
