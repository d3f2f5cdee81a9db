// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/Screen.h"
#include "core/RunTimeError.h"

namespace frgcat {
namespace {

// Returns exactly one character per column, so an index into the result is the column minus one:
// substr(76) starts at column 77.
std::string rowText(const Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= Screen::kColumns; ++column)
    text += static_cast<char>(screen.cell(row, column).character);
  return text;
}

// Blanks fill the text out to the full row that rowText returns, so comparing the two also proves
// that nothing else stands on the row. A longer text would be cut to the row's width.
std::string padded(std::string text) {
  text.resize(Screen::kColumns, ' ');
  return text;
}

bool rowHasBackground(const Screen& screen, int row, int background) {
  for (int column = 1; column <= Screen::kColumns; ++column)
    if (screen.cell(row, column).background != background) return false;
  return true;
}

// Everything an operation may change, for "the state stays as it was".
struct State {
  std::vector<Cell> cells;
  int cursorRow, cursorColumn, top, bottom, foreground, background, border;
  bool operator==(const State&) const = default;
};

State stateOf(const Screen& s) {
  // The values are matched to the fields by position, and all of them after the cells are plain
  // ints, so this order must follow the declaration in State; the compiler would not notice two
  // swapped ones.
  State state{
      {}, s.cursorRow(), s.cursorColumn(), s.windowTop(), s.windowBottom(), s.foreground(), s.background(), s.border()};
  for (int row = 1; row <= Screen::kRows; ++row)
    for (int column = 1; column <= Screen::kColumns; ++column) state.cells.push_back(s.cell(row, column));
  return state;
}

// A screen the way every start leaves it: all blue, cursor at (1, 1).
class StartedScreen : public ::testing::Test {
 protected:
  // The colours come first because clearWindow paints with the colours in force. The window is
  // still the initial 1 to 24, yet row 25 turns blue too, since a clearing takes that row along.
  void SetUp() override {
    screen.setColours(14, 1, 1);
    screen.clearWindow();
  }
  // Marks column 1 of each row with its own letter, row 1 with A and row 25 with Y, so a test can
  // tell afterwards which row went where.
  void fillRows(int first, int last) {
    for (int row = first; row <= last; ++row) screen.putCell(row, 1, static_cast<unsigned char>('A' + row - 1));
  }
  Screen screen;
};

TEST(Screen, InitialState) {
  const Screen screen;
  EXPECT_EQ(screen.foreground(), 7);
  EXPECT_EQ(screen.background(), 0);
  EXPECT_EQ(screen.windowTop(), 1);
  EXPECT_EQ(screen.windowBottom(), 24);
  // The cursor starts on the bottom row of the window, not at the top; it is the clearing in
  // StartedScreen that brings it to (1, 1).
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(StartedScreen, FirstClearingTurnsAllRowsBlue) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(rowHasBackground(screen, row, 1));
    EXPECT_EQ(screen.cell(row, 40).foreground, 14);
  }
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

// A foreground of 30 is 16 + 14, which the cell holds as colour 14 with blink set; a background of
// 12 folds to 12 - 8 = 4. The screen's own getters still return the numbers as they were given.
TEST(Screen, ColourNumbersFoldIntoCellColours) {
  Screen screen;
  screen.setColours(30, 12);
  // Besides opening the window to all rows, this moves the cursor to (1, 1), which is why the x is
  // looked for there.
  screen.resetPrintWindow();
  screen.printText("x");
  const Cell cell = screen.cell(1, 1);
  EXPECT_EQ(cell.foreground, 14);
  EXPECT_TRUE(cell.blink);
  EXPECT_EQ(cell.background, 4);
  screen.setColours(std::nullopt, std::nullopt, 9);  // the border alone keeps the colours
  EXPECT_EQ(screen.foreground(), 30);
  EXPECT_EQ(screen.background(), 12);
  EXPECT_EQ(screen.border(), 9);
}

TEST_F(StartedScreen, WaitInTheStatusBand) {
  screen.setPrintWindow(22, 24);
  // Puts the cursor away from the window's top left corner, so that the text landing at (22, 1)
  // shows that clearWindow brought it home.
  screen.locate(24, 30);
  screen.setColours(0, 3, 1);
  screen.clearWindow();
  screen.printLine("Wait...");
  EXPECT_EQ(rowText(screen, 22), padded("Wait..."));
  EXPECT_EQ(screen.cell(22, 1).foreground, 0);
  // Row 25 is outside the window 22 to 24 but is painted with it.
  for (int row = 22; row <= 25; ++row) EXPECT_TRUE(rowHasBackground(screen, row, 3)) << row;
  EXPECT_TRUE(rowHasBackground(screen, 21, 1));
  EXPECT_EQ(screen.cursorRow(), 23);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(StartedScreen, QuittingClearsOnlyTheBand) {
  fillRows(1, 21);
  screen.setPrintWindow(22, 25);
  // Only two colours are given, so the border keeps the 1 set by the fixture, as the last check
  // expects.
  screen.setColours(7, 0);
  screen.clearWindow();
  for (int row = 22; row <= 25; ++row) EXPECT_TRUE(rowHasBackground(screen, row, 0)) << row;
  for (int row = 1; row <= 21; ++row) EXPECT_EQ(screen.cell(row, 1).character, 'A' + row - 1) << row;
  EXPECT_TRUE(rowHasBackground(screen, 21, 1));
  EXPECT_EQ(screen.cursorRow(), 22);
  EXPECT_EQ(screen.border(), 1);
}

// Row 20 is the control: like row 25 it lies outside the window 1 to 10, but it must keep both its
// character and its blue background.
TEST_F(StartedScreen, ClearingABandAlsoBlanksRow25) {
  screen.putCell(25, 5, 'z');
  screen.putCell(20, 5, 'y');
  screen.setPrintWindow(1, 10);
  screen.setColours(0, 3);
  screen.clearWindow();
  EXPECT_EQ(screen.cell(25, 5).character, ' ');
  EXPECT_TRUE(rowHasBackground(screen, 25, 3));
  EXPECT_EQ(screen.cell(20, 5).character, 'y');
  EXPECT_TRUE(rowHasBackground(screen, 20, 1));
}

// After 80 characters the cursor waits at column 81 of row 1. The line end uses up that pending
// wrap and goes to row 2; wrapping at once would have left row 2 empty and the cursor on row 3.
TEST_F(StartedScreen, FullRowThenLineEndTakesOneRow) {
  const std::string full(80, 'x');
  screen.printLine(full);
  EXPECT_EQ(rowText(screen, 1), full);
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.scrollCount(), 0U);
}

TEST_F(StartedScreen, WritingColumn80DefersTheWrap) {
  screen.locate(3, 80);
  screen.writeCharacter('a');
  EXPECT_EQ(screen.cursorRow(), 3);
  // Column 81 is no cell; it records that the row is full. Only the next character, b, carries out
  // the wrap and lands at (4, 1).
  EXPECT_EQ(screen.cursorColumn(), 81);
  screen.writeCharacter('b');
  EXPECT_EQ(screen.cell(4, 1).character, 'b');
  EXPECT_EQ(screen.cursorRow(), 4);
  EXPECT_EQ(screen.cursorColumn(), 2);
}

TEST_F(StartedScreen, TextLongerThanARowContinuesAndScrollsAtTheBottom) {
  screen.setPrintWindow(23, 24);
  screen.locate(24, 1);
  // The 80 letters fill row 24 without scrolling. The b then needs a new row below the window's
  // bottom, so the window scrolls once, the full row moves to 23 and "bc" starts row 24.
  screen.printText(std::string(80, 'a') + "bc");
  EXPECT_EQ(rowText(screen, 23), std::string(80, 'a'));
  EXPECT_EQ(rowText(screen, 24), padded("bc"));
  EXPECT_EQ(screen.cursorColumn(), 3);
  EXPECT_EQ(screen.scrollCount(), 1U);
}

TEST_F(StartedScreen, LineEndOnTheBottomRowScrollsOnlyTheWindow) {
  screen.setColours(14, 1);
  for (int row = 1; row <= 25; ++row) screen.putCell(row, 1, static_cast<unsigned char>('A' + row - 1));
  screen.setPrintWindow(10, 12);
  screen.setColours(0, 3);
  screen.locate(12, 1);
  screen.printLine("new");
  EXPECT_EQ(screen.cell(9, 1).character, 'I');
  EXPECT_EQ(screen.cell(10, 1).character, 'K');
  EXPECT_EQ(screen.cell(11, 1).character, 'n');
  EXPECT_EQ(rowText(screen, 12), padded(""));
  EXPECT_TRUE(rowHasBackground(screen, 12, 3));
  EXPECT_EQ(screen.cell(11, 1).background, 3);  // moved up with its own colours
  // Only the three cells under "new" were printed with background 3; the rest of that row still
  // had the blue of the first clearing and carried it along.
  EXPECT_EQ(screen.cell(11, 80).background, 1);
  EXPECT_EQ(screen.cell(13, 1).character, 'M');
  EXPECT_EQ(screen.cursorRow(), 12);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

// The line end of "second" on the bottom row scrolls the window, which pushes "first" out and
// leaves row 23 blank for the cursor.
TEST_F(StartedScreen, TwoLinesInATwoRowWindow) {
  screen.setPrintWindow(22, 23);
  screen.printLine("first");
  screen.printLine("second");
  EXPECT_EQ(rowText(screen, 22), padded("second"));
  EXPECT_EQ(rowText(screen, 23), padded(""));
  EXPECT_EQ(screen.cursorRow(), 23);
}

// With top and bottom the same there is no row to move the text to, so the scroll leaves only the
// blank row and the cursor stays where it is.
TEST_F(StartedScreen, OneRowWindowIsBlankedByALineEnd) {
  screen.setPrintWindow(5, 5);
  screen.printLine("gone");
  EXPECT_EQ(rowText(screen, 5), padded(""));
  EXPECT_EQ(screen.cursorRow(), 5);
}

TEST_F(StartedScreen, FullWindowFillsTo25ThenScrollsAll) {
  screen.resetPrintWindow();
  // Twenty-four lines fill rows 1 to 24 and leave the cursor on row 25 with no scroll yet. In the
  // full window row 25 is the bottom row, so the next line end scrolls it with the others.
  for (int i = 1; i <= 24; ++i) screen.printLine("line " + std::to_string(i));
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.scrollCount(), 0U);
  screen.printLine("line 25");
  EXPECT_EQ(screen.scrollCount(), 1U);
  EXPECT_EQ(rowText(screen, 1), padded("line 2"));
  EXPECT_EQ(rowText(screen, 24), padded("line 25"));
  EXPECT_EQ(rowText(screen, 25), padded(""));
  EXPECT_EQ(screen.cursorRow(), 25);
}

// The window is 1 to 24 here, so row 25 can be reached by locate but is not part of it. A line end
// there scrolls the window by one row and brings the cursor back inside, to row 24.
TEST_F(StartedScreen, LineEndOnRow25BelowTheWindow) {
  fillRows(1, 25);
  screen.locate(25, 1);
  screen.lineEnd();
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.cell(1, 1).character, 'B');
  EXPECT_EQ(screen.cell(24, 1).character, ' ');
  EXPECT_EQ(screen.cell(25, 1).character, 'Y');  // row 25 never scrolls with rows 1 to 24
}

// The unwindowed calls take all 25 rows as their area. The window 22 to 24 would have kept row 1
// still, but its A is gone, and the text written on row 25 moves up to row 24. The window's limits
// themselves are left alone.
TEST_F(StartedScreen, UnwindowedLineEndOnRow25ScrollsTheWholeScreen) {
  fillRows(1, 25);
  screen.setPrintWindow(22, 24);
  screen.setCursor(25, 1);
  for (char c : std::string("*Break*")) screen.writeCharacterUnwindowed(static_cast<unsigned char>(c));
  screen.lineEndUnwindowed();
  EXPECT_EQ(screen.cell(1, 1).character, 'B');
  EXPECT_EQ(rowText(screen, 24), padded("*Break*"));
  EXPECT_EQ(rowText(screen, 25), padded(""));
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.windowTop(), 22);
  EXPECT_EQ(screen.windowBottom(), 24);
}

struct RoomCase {
  int column;
  std::size_t length;
  int expectRow;
  int expectColumn;  // where the cursor ends
};

// An item moves to the next row first when it is longer than the columns left, 80 - column + 1,
// unless it already starts in column 1. From column 70 there are 11 columns for 20 characters, so
// it moves; from column 61 there are exactly 20, so it stays.
TEST_F(StartedScreen, RoomTestOfAnItem) {
  const std::vector<RoomCase> cases = {
      {70, 20, 6, 21},  // no room: the item starts on the next row
      {61, 20, 5, 81},  // exactly room: same row, the cursor at column 81
      {1, 20, 5, 21},   // column 1 never moves first
      {1, 85, 6, 6},    // longer than a row: continues on the next
  };
  for (const RoomCase& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column) + " length " + std::to_string(c.length));
    // Sets the cursor anew for each case. What earlier cases left on the rows does not matter,
    // since only the cursor is checked.
    screen.locate(5, c.column);
    screen.printText(std::string(c.length, 'x'));
    EXPECT_EQ(screen.cursorRow(), c.expectRow);
    EXPECT_EQ(screen.cursorColumn(), c.expectColumn);
  }
}

TEST_F(StartedScreen, PrintNumberFreeFormat) {
  // The sign takes one place, blank when the number is not negative, and a blank follows the
  // digits. Row 3 is not cleared between cases, so their order matters: " 5 " covers the 7 of " 57
  // " with its last blank, but after "-32768 " it would leave 768 standing.
  const std::vector<std::pair<int, std::string>> cases = {{57, " 57 "}, {5, " 5 "},          {-3, "-3 "},
                                                          {0, " 0 "},   {-32768, "-32768 "}, {32767, " 32767 "}};
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(value);
    screen.locate(3, 1);
    screen.printNumber(value);
    EXPECT_EQ(rowText(screen, 3), padded(text));
    EXPECT_EQ(screen.cursorRow(), 4);
    EXPECT_EQ(screen.cursorColumn(), 1);
  }
}

// The blanks around the digits count as part of the item: 57 needs four columns. Column 77 has
// four left, while column 78 has three, so the whole number goes to row 7 and its line end leaves
// the cursor on row 8.
TEST_F(StartedScreen, PrintNumberIsAnItemWithARoomTest) {
  screen.locate(3, 77);
  screen.printNumber(57);  // four characters, room for four
  EXPECT_EQ(rowText(screen, 3).substr(76), " 57 ");
  screen.locate(6, 78);
  screen.printNumber(57);  // room for three only
  EXPECT_EQ(rowText(screen, 7), padded(" 57 "));
  EXPECT_EQ(screen.cursorRow(), 8);
}

struct UsingCase {
  float value;
  std::string printed;
};

TEST_F(StartedScreen, PrintUsingPicture) {
  // The picture is eight characters wide, and shorter numbers are filled with blanks on the left.
  // A number with more than five digits before the point is printed in full behind a percent sign.
  // The last two show float precision: 131072.12F is stored as 131072.125 and 167772.15F as
  // 167772.15625, hence .13 and .16.
  const std::vector<UsingCase> cases = {
      {14250.30F, "14250.30"},    {7050.0F, " 7050.00"},      {50.0F, "   50.00"},     {7.05F, "    7.05"},
      {0.5F, "    0.50"},         {0.0F, "    0.00"},         {99999.99F, "99999.99"}, {100000.0F, "%100000.00"},
      {131072.12F, "%131072.13"}, {167772.15F, "%167772.16"},
  };
  for (const UsingCase& c : cases) {
    SCOPED_TRACE(c.printed);
    screen.setPrintWindow(22, 25);
    screen.locate(22, 41);
    screen.printUsing("#####.##", c.value);
    // Compares only the width of the expected text, because a longer result from an earlier case
    // may still stand behind it.
    EXPECT_EQ(rowText(screen, 22).substr(40, c.printed.size()), c.printed);
    EXPECT_EQ(screen.cursorRow(), 23);
    EXPECT_EQ(screen.cursorColumn(), 1);
  }
}

// From column 75 only six of the eight characters fit. Unlike printNumber, the output is split
// where the row ends, so "14200." stays on row 4, "00" goes to row 5 and the line end moves on to
// row 6.
TEST_F(StartedScreen, PrintUsingHasNoRoomTest) {
  screen.locate(4, 75);
  screen.printUsing("#####.##", 14200.0F);
  EXPECT_EQ(rowText(screen, 4).substr(74), "14200.");
  EXPECT_EQ(rowText(screen, 5), padded("00"));
  EXPECT_EQ(screen.cursorRow(), 6);
}

TEST_F(StartedScreen, FrequencyLineOfTheStatusBand) {
  screen.setPrintWindow(22, 25);
  screen.setColours(0, 3, 1);
  screen.clearWindow();
  screen.locate(22, 30);
  // These 11 characters take columns 30 to 40 and leave the cursor at 41. The picture then fills
  // 41 to 48, with its point in the sixth place, column 46.
  screen.printText("Frequency: ");
  screen.printUsing("#####.##", 7050.0F);
  EXPECT_EQ(rowText(screen, 22).substr(29, 19), "Frequency:  7050.00");
  EXPECT_EQ(screen.cell(22, 46).character, '.');
  EXPECT_EQ(screen.cursorRow(), 23);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

struct LocateCase {
  int top, bottom, row, column;
  bool accepted;
};

TEST_F(StartedScreen, LocateRules) {
  // A row is accepted inside the window, and row 25 also when the window ends above it; columns
  // run from 1 to 80. So with the window 22 to 24, row 25 passes and row 21 does not.
  const std::vector<LocateCase> cases = {
      {1, 24, 25, 1, true},   {1, 24, 24, 80, true},  {22, 25, 21, 1, false}, {22, 25, 25, 1, true},
      {22, 24, 25, 10, true}, {22, 24, 21, 1, false}, {1, 24, 1, 0, false},   {1, 24, 1, 81, false},
      {1, 25, 26, 1, false},  {5, 10, 11, 1, false},  {5, 10, 4, 1, false},
  };
  for (const LocateCase& c : cases) {
    SCOPED_TRACE("window " + std::to_string(c.top) + "-" + std::to_string(c.bottom) + " locate " +
                 std::to_string(c.row) + "," + std::to_string(c.column));
    screen.setPrintWindow(c.top, c.bottom);
    // Must be taken after setPrintWindow, which moves the cursor itself; a snapshot from before it
    // would differ even though locate changed nothing.
    const State before = stateOf(screen);
    if (c.accepted) {
      screen.locate(c.row, c.column);
      EXPECT_EQ(screen.cursorRow(), c.row);
      EXPECT_EQ(screen.cursorColumn(), c.column);
    } else {
      try {
        screen.locate(c.row, c.column);
        ADD_FAILURE() << "accepted";
      } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), 5);
      }
      EXPECT_TRUE(stateOf(screen) == before);
    }
  }
}

TEST_F(StartedScreen, IllegalFunctionCallsLeaveTheStateAsItWas) {
  // Gives the window and cursor values unlike those of a fresh screen, so a call that reset them
  // would be noticed. It also puts row 2 above the window for the last case.
  screen.setPrintWindow(3, 20);
  screen.printText("some text");
  screen.locate(7, 12);
  // Several cases pair a good argument with a bad one. With setColours(3, 16) the foreground must
  // not become 3, so the arguments have to be checked before the first of them is stored.
  const std::vector<std::pair<std::string, std::function<void(Screen&)>>> calls = {
      {"no colour at all", [](Screen& s) { s.setColours(std::nullopt); }},
      {"foreground 32", [](Screen& s) { s.setColours(32, 1, 1); }},
      {"foreground -1", [](Screen& s) { s.setColours(-1); }},
      {"background 16 with a good foreground", [](Screen& s) { s.setColours(3, 16); }},
      {"border 16 with good colours", [](Screen& s) { s.setColours(3, 4, 16); }},
      {"window top 0", [](Screen& s) { s.setPrintWindow(0, 10); }},
      {"window bottom above top", [](Screen& s) { s.setPrintWindow(10, 9); }},
      {"window bottom 26", [](Screen& s) { s.setPrintWindow(1, 26); }},
      {"locate above the window", [](Screen& s) { s.locate(2, 1); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    const State before = stateOf(screen);
    try {
      call(screen);
      ADD_FAILURE() << "accepted";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), 5);
    }
    EXPECT_TRUE(stateOf(screen) == before);
  }
}

// Setting or resetting the window puts the cursor at its top left corner, but neither touches a
// cell, so changeCount must stand still and row 22 must keep its V.
TEST_F(StartedScreen, WindowCallsMoveTheCursorButNotTheScreen) {
  fillRows(1, 25);
  const std::uint64_t changes = screen.changeCount();
  screen.setPrintWindow(22, 25);
  EXPECT_EQ(screen.cursorRow(), 22);
  EXPECT_EQ(screen.cursorColumn(), 1);
  screen.resetPrintWindow();
  EXPECT_EQ(screen.windowTop(), 1);
  EXPECT_EQ(screen.windowBottom(), 25);
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.changeCount(), changes);
  EXPECT_EQ(screen.cell(22, 1).character, 'V');
}

}  // namespace
}  // namespace frgcat
