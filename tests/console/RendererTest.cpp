// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "console/Cp437.h"
#include "console/Renderer.h"

namespace frgcat {
namespace {

// Enough of an xterm to replay what the renderer writes: CUP, CUF, CUB, SGR,
// ED, cursor visibility and shape, UTF-8 text with the pending wrap after
// column 80. Anything else, and any character written while a wrap is
// pending (the renderer must never rely on autowrap), is recorded as a fault.
class MiniTerminal {
 public:
  // What one cell looks like to the operator. The defaulted comparison covers all four members, so
  // a wrong colour or blink counts as a difference just as a wrong character does.
  struct Shown {
    std::string character = " ";
    int foreground = -1;  // SGR code, -1 for the default
    int background = -1;
    bool blink = false;
    bool operator==(const Shown&) const = default;
  };

  // Cursor, pen and pending wrap carry over from one call to the next, but an escape sequence must
  // arrive whole within a call: one that is cut off is recorded as a fault.
  void feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1b) {
        i = control(bytes, i);
      } else if (c == '\a') {
        ++bells;
        ++i;
      } else if (c < 0x20) {
        faults.push_back("control byte " + std::to_string(c));
        ++i;
      } else {
        const Utf8Character decoded = decodeUtf8(std::string_view(bytes).substr(i));
        // A decoded length of 0 takes the rest of the bytes as a single character, so the loop
        // still moves forward and ends.
        const std::size_t length = decoded.length == 0 ? bytes.size() - i : decoded.length;
        print(bytes.substr(i, length));
        i += length;
      }
    }
  }

  const Shown& at(int r, int c) const { return cells_[static_cast<std::size_t>((r - 1) * 80 + c - 1)]; }

  int row = 1;
  int column = 1;
  bool visible = true;
  int shape = -1;
  int bells = 0;
  std::vector<std::string> faults;

 private:
  // Returns the index at which feed goes on. A sequence runs from ESC [ to the first byte between
  // 0x40 and 0x7e; without the bracket only the ESC is skipped, and the byte after it is read as
  // ordinary input.
  std::size_t control(const std::string& bytes, std::size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      faults.push_back("ESC without [");
      return i + 1;
    }
    std::size_t end = i + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
    if (end >= bytes.size()) {
      faults.push_back("unfinished sequence");
      return bytes.size();
    }
    const std::string parameters = bytes.substr(i + 2, end - i - 2);
    sequence(parameters, bytes[end]);
    return end + 1;
  }

  static std::vector<int> numbers(const std::string& parameters) {
    // Starting with one zero makes an empty parameter text give {0}, so callers can read n[0]
    // without a check. "3;10" gives {3, 10}.
    std::vector<int> out{0};
    for (char c : parameters) {
      if (c == ';') out.push_back(0);
      else out.back() = out.back() * 10 + (c - '0');
    }
    return out;
  }

  void sequence(const std::string& parameters, char final) {
    if (parameters == "?25" && (final == 'l' || final == 'h')) {
      visible = final == 'h';
      return;
    }
    if (final == 'q' && parameters.size() == 2 && parameters[1] == ' ') {
      shape = parameters[0] - '0';
      return;
    }
    const std::vector<int> n = numbers(parameters);
    // The cursor's visibility and shape were handled above and returned early, so they leave a
    // pending wrap standing; what comes through here ends it.
    pendingWrap_ = false;
    switch (final) {
      case 'H':
        // A missing or zero parameter counts as 1: "\x1b[H" goes to row 1, column 1 and "\x1b[6H"
        // to row 6, column 1. Large values are not cut here; print reports them once something is
        // written there.
        row = std::max(1, n[0]);
        column = n.size() > 1 ? std::max(1, n[1]) : 1;
        break;
      case 'C': column = std::min(80, column + std::max(1, n[0])); break;
      case 'D': column = std::max(1, column - std::max(1, n[0])); break;
      // Erasing fills the whole screen whatever the parameter is, in the pen's current colours,
      // and leaves the cursor where it was.
      case 'J': cells_.fill(Shown{" ", pen_.foreground, pen_.background, false}); break;
      case 'm':
        // Codes apply from left to right on top of the present pen, so a sequence need only name
        // what changes. Code 0, also the result of an empty parameter, goes back to the defaults.
        for (int code : n) {
          if (code == 0) pen_ = Shown{};
          else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) pen_.foreground = code;
          else if (code >= 40 && code <= 47) pen_.background = code;
          else if (code == 5) pen_.blink = true;
          else if (code == 25) pen_.blink = false;
          else faults.push_back("SGR " + std::to_string(code));
        }
        break;
      default: faults.push_back(std::string("sequence ") + parameters + final);
    }
  }

  void print(const std::string& character) {
    if (pendingWrap_) faults.push_back("relied on autowrap after column 80");
    if (row < 1 || row > 25 || column < 1 || column > 80) {
      faults.push_back("off the screen");
      return;
    }
    Shown& cell = cells_[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
    // The pen brings its colours and blink along with its own blank character, so the character
    // has to be set after this copy.
    cell = pen_;
    cell.character = character;
    // The cursor stays on column 80 once that cell is filled; the flag alone tells this state from
    // a cursor that was merely moved there.
    if (column == 80) pendingWrap_ = true;
    else ++column;
  }

  std::array<Shown, 25 * 80> cells_{};
  Shown pen_;
  bool pendingWrap_ = false;
};

// The terminal colours of the PC palette, written out independently of the renderer.
constexpr std::array<int, 16> kForegroundSgr{30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
// The palette has blue as 1 and red as 4 while SGR has them the other way round, so background 1
// maps to 44 and 4 to 41. The table has eight entries: a cell's background must be below 8 to
// index it.
constexpr std::array<int, 8> kBackgroundSgr{40, 44, 42, 46, 41, 45, 43, 47};

// Compares every cell the terminal shows with the model; the first few differences.
std::string differences(const Screen& screen, const MiniTerminal& terminal) {
  std::string report;
  int count = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = screen.cell(row, column);
      MiniTerminal::Shown expected;
      // The conversion appends, so the default blank has to go first or each expected text would
      // begin with a space.
      expected.character.clear();
      appendCp437AsUtf8(cell.character, expected.character);
      expected.foreground = kForegroundSgr[cell.foreground];
      expected.background = kBackgroundSgr[cell.background];
      expected.blink = cell.blink;
      if (terminal.at(row, column) == expected) continue;
      // Counting goes on past three, but only the first three positions are named, which keeps a
      // failure readable. An empty report means that all 2000 cells agree.
      if (++count <= 3) report += "cell " + std::to_string(row) + "," + std::to_string(column) + "; ";
    }
  }
  return report;
}

std::string faultsOf(const MiniTerminal& terminal) {
  std::string all;
  for (const std::string& f : terminal.faults) all += f + "; ";
  return all;
}

// Something like the main menu: yellow on blue rows of text, a cyan status band.
void drawMenuLike(Screen& screen) {
  screen.setPrintWindow(1, 21);
  screen.setColours(14, 1, 1);
  screen.clearWindow();
  for (int i = 0; i < 20; ++i)
    screen.printLine(" Menu entry ----------- [" + std::to_string(i % 10) + "]        some notes here");
  // The band is drawn last, and its window and black on cyan colours stay in force afterwards.
  // Tests that write elsewhere set their own colours first; those that type into the band rely on
  // these.
  screen.setPrintWindow(22, 25);
  screen.setColours(0, 3, 1);
  screen.clearWindow();
  screen.locate(22, 30);
  screen.printText("Frequency: ");
  screen.printUsing("#####.##", 14200.0F);
}

class RendererTest : public ::testing::Test {
 protected:
  // Each call's bytes also go to the terminal, which keeps it in step with what the renderer
  // believes is shown. Output that bypassed the terminal would make later comparisons fail.
  std::string render(CursorShape shape = CursorShape::Hidden) {
    std::string out;
    renderer.render(screen, shape, out);
    terminal.feed(out);
    return out;
  }
  void expectTerminalShowsScreen() {
    EXPECT_EQ(differences(screen, terminal), "");
    EXPECT_EQ(faultsOf(terminal), "");
  }
  Screen screen;
  Renderer renderer;
  MiniTerminal terminal;
};

TEST_F(RendererTest, FirstRenderDrawsEveryCellCompactly) {
  drawMenuLike(screen);
  const std::string out = render();
  // With 2000 cells this allows fewer than three bytes a cell on average, so colours and positions
  // cannot be sent again for each one.
  EXPECT_LT(out.size(), 6000U);
  // The terminal starts with a visible cursor, so this holds only if the first render really sent
  // the hide sequence.
  EXPECT_FALSE(terminal.visible);
  expectTerminalShowsScreen();
}

TEST_F(RendererTest, UnchangedScreenWritesNothing) {
  drawMenuLike(screen);
  render();
  EXPECT_EQ(render(), "");
  render(CursorShape::Underline);
  EXPECT_EQ(render(CursorShape::Underline), "");
  screen.setColours(14, 1);
  screen.putCell(5, 5, screen.cell(5, 5).character);  // written again, the same
  EXPECT_EQ(render(CursorShape::Underline), "");
}

// The unchanged-screen shortcut goes by the change count, which another
// screen can share: that one is still compared cell by cell.
TEST_F(RendererTest, AnotherScreenWithTheSameChangeCountIsDrawn) {
  drawMenuLike(screen);
  render();
  // The copy takes the change count along. One colour setting and one cell on each side then bring
  // both to the same count with different contents, which the assertion confirms before the result
  // can mean anything.
  Screen other = screen;
  other.setColours(15, 4);
  other.putCell(3, 10, 'X');
  screen.setColours(15, 4);
  screen.putCell(3, 11, 'Y');
  ASSERT_EQ(other.changeCount(), screen.changeCount());
  render();
  // The fixture's helper draws only its own screen, so the other one is rendered and fed by hand.
  std::string out;
  renderer.render(other, CursorShape::Hidden, out);
  terminal.feed(out);
  EXPECT_EQ(differences(other, terminal), "");
}

TEST_F(RendererTest, GoldenBytesOfSmallChanges) {
  drawMenuLike(screen);
  render();
  screen.setColours(14, 1);
  screen.putCell(3, 10, 'X');
  EXPECT_EQ(render(), "\x1b[3;10H\x1b[93;44mX");
  screen.setColours(15, 4);
  screen.putCell(3, 12, 'Y');
  // Writing X left the cursor on column 11, so column 12 is one step right, and a step of one
  // needs no number.
  EXPECT_EQ(render(), "\x1b[C\x1b[97;41mY");
  screen.setColours(31, 4);
  screen.putCell(3, 11, 'Z');
  // After Y the cursor is on column 13, two right of the target. Colour 31 is 15 plus 16 for
  // blink, so the colours already match and only code 5 is sent.
  EXPECT_EQ(render(), "\x1b[2D\x1b[5mZ");
  screen.setColours(14, 1);
  screen.putCell(1, 1, 0x84);
  // Code page 437 has a small a with diaeresis at 0x84, two bytes in UTF-8. Blink is turned off by
  // 25 rather than by a full reset.
  EXPECT_EQ(render(), "\x1b[H\x1b[93;44;25m\xC3\xA4");
  expectTerminalShowsScreen();
}

TEST_F(RendererTest, TypedCharacterCostsOneByte) {
  drawMenuLike(screen);
  screen.setCursor(22, 39);
  render(CursorShape::Underline);
  EXPECT_EQ(terminal.row, 22);
  EXPECT_EQ(terminal.column, 39);
  screen.putCell(22, 39, '7');
  screen.setCursor(22, 40);
  // Printing moves the cursor to column 40 by itself, and the colours are those the band left, so
  // the digit is all that is needed.
  EXPECT_EQ(render(CursorShape::Underline), "7");
  screen.putCell(22, 39, ' ');  // Backspace: blank it, the cursor back on it
  screen.setCursor(22, 39);
  // The first step left reaches the cell; printing the blank moves right again, so a second step
  // is needed to put the cursor back.
  EXPECT_EQ(render(CursorShape::Underline), "\x1b[D \x1b[D");
  expectTerminalShowsScreen();
}

TEST_F(RendererTest, AfterColumn80TheCursorIsPlacedAgain) {
  drawMenuLike(screen);
  render();
  screen.setColours(14, 1);
  screen.putCell(5, 80, 'a');
  screen.putCell(6, 1, 'b');
  // The character in column 80 leaves a wrap pending, so 'b' gets an explicit placement although a
  // wrap would lead to the same cell. Column 1 is left out as the default.
  EXPECT_EQ(render(), "\x1b[5;80H\x1b[93;44ma\x1b[6Hb");
  screen.setColours(0, 3);
  screen.putCell(25, 80, 'z');  // the last cell: nothing may follow it but a placement
  screen.setCursor(1, 1);
  EXPECT_EQ(render(CursorShape::Block), "\x1b[25;80H\x1b[30;46mz\x1b[H\x1b[2 q\x1b[?25h");
  expectTerminalShowsScreen();
}

TEST_F(RendererTest, CursorShapesAndVisibility) {
  drawMenuLike(screen);
  render();
  EXPECT_FALSE(terminal.visible);
  screen.setCursor(22, 81);  // past the end of the row: shown on column 80
  EXPECT_EQ(render(CursorShape::Underline), "\x1b[22;80H\x1b[4 q\x1b[?25h");
  EXPECT_TRUE(terminal.visible);
  EXPECT_EQ(render(CursorShape::Block), "\x1b[2 q");
  EXPECT_EQ(terminal.shape, 2);
  EXPECT_EQ(render(CursorShape::Hidden), "\x1b[?25l");
  EXPECT_FALSE(terminal.visible);
  screen.setCursor(23, 5);
  EXPECT_EQ(render(CursorShape::Hidden), "");  // a hidden cursor is not followed
}

TEST_F(RendererTest, InvalidateRepaintsEverything) {
  drawMenuLike(screen);
  const std::string first = render();
  renderer.invalidate();
  // The terminal is wiped behind the renderer's back, so cells it wrongly took as still shown
  // would stay blank and be found below.
  terminal.feed("\x1b[2J");
  const std::string again = render();
  EXPECT_EQ(again, first);
  expectTerminalShowsScreen();
}

// Random drawing, rendered after every few operations: the terminal always
// shows exactly the model, and never wraps by itself.
TEST_F(RendererTest, TerminalFollowsTheModelThroughRandomDrawing) {
  // The fixed seed repeats the same drawing on each run with the same standard library, so a
  // failing step number can be reproduced; how the distribution maps the numbers may differ
  // between libraries.
  std::mt19937 random(20240601);
  auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  screen.resetPrintWindow();
  for (int step = 0; step < 3000; ++step) {
    switch (pick(0, 7)) {
      case 0: screen.setColours(pick(0, 31), pick(0, 15)); break;
      case 1: screen.setCursor(pick(1, 25), pick(1, 81)); break;
      case 2: {
        // Up to 90 characters is more than a row holds, so some texts must cross a row end.
        std::string text(static_cast<std::size_t>(pick(1, 90)), ' ');
        for (char& c : text) c = static_cast<char>(pick(32, 255));
        screen.printText(text);
        break;
      }
      case 3: screen.lineEnd(); break;
      case 4: {
        const int top = pick(1, 25);
        screen.setPrintWindow(top, pick(top, 25));
        break;
      }
      case 5:
        // Clearing happens in only a tenth of its turns, so the screen stays mostly filled and
        // later steps have old contents to overwrite.
        if (pick(0, 9) == 0) screen.clearWindow();
        break;
      case 6: screen.putCell(pick(1, 25), pick(1, 80), static_cast<unsigned char>(pick(1, 255))); break;
      default:
        render(static_cast<CursorShape>(pick(0, 2)));
        ASSERT_EQ(differences(screen, terminal), "") << "step " << step;
        // The position is compared only while the cursor shows, since moves of a hidden one are
        // not sent. Column 81 in the model is column 80 on the terminal.
        if (terminal.visible) {
          ASSERT_EQ(terminal.row, screen.cursorRow());
          ASSERT_EQ(terminal.column, std::min(screen.cursorColumn(), 80));
        }
        break;
    }
  }
  // Faults pile up over the whole run, so one check at the end covers all the renders.
  EXPECT_EQ(faultsOf(terminal), "");
}

}  // namespace
}  // namespace frgcat
