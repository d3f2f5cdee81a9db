// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/Screen.h"

#include <algorithm>
#include <string>

#include "console/NumberFormat.h"
#include "core/RunTimeError.h"

namespace frgcat {

namespace {

// Both bounds are allowed values.
void requireInRange(int value, int low, int high) {
  if (value < low || value > high) throw RunTimeError(err::kIllegalFunctionCall);
}

}  // namespace

Screen::Screen() { cells_.fill(blankCell()); }

// Foregrounds 16-31 are colours 0-15 with blinking: 20 gives colour 4, blinking. Backgrounds 8-15
// fold onto 0-7, so 9 gives 1.
Cell Screen::blankCell() const {
  return Cell{' ', static_cast<std::uint8_t>(foreground_ % 16), foreground_ >= 16,
              static_cast<std::uint8_t>(background_ % 8)};
}

void Screen::setColours(std::optional<int> foreground, std::optional<int> background, std::optional<int> border) {
  // All checks come before the first assignment, so a bad border cannot leave a new foreground
  // behind.
  if (!foreground && !background && !border) throw RunTimeError(err::kIllegalFunctionCall);
  if (foreground) requireInRange(*foreground, 0, 31);
  if (background) requireInRange(*background, 0, 15);
  if (border) requireInRange(*border, 0, 15);
  if (foreground) foreground_ = *foreground;
  if (background) background_ = *background;
  if (border) border_ = *border;
}

void Screen::setPrintWindow(int topRow, int bottomRow) {
  requireInRange(topRow, 1, kRows);
  // The top row is already known to be valid here and serves as the lower bound; a window of one
  // row is allowed.
  requireInRange(bottomRow, topRow, kRows);
  windowTop_ = topRow;
  windowBottom_ = bottomRow;
  cursorRow_ = topRow;
  cursorColumn_ = 1;
}

void Screen::locate(int row, int column) {
  requireInRange(column, 1, kColumns);
  // Row 25 can be reached even when the window ends above it; other rows must lie inside the
  // window.
  const bool belowWindow = row == kRows && windowBottom_ < kRows;
  if (!belowWindow) requireInRange(row, windowTop_, windowBottom_);
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Screen::resetPrintWindow() {
  windowTop_ = 1;
  windowBottom_ = kRows;
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void Screen::clearWindow() {
  const Cell blank = blankCell();
  // The + 1 turns the last cell's index into the exclusive end that std::fill expects.
  std::fill(cells_.begin() + index(windowTop_, 1), cells_.begin() + index(windowBottom_, kColumns) + 1, blank);
  std::fill(cells_.begin() + index(kRows, 1), cells_.end(), blank);
  ++changeCount_;
  cursorRow_ = windowTop_;
  cursorColumn_ = 1;
}

void Screen::printText(std::string_view text) {
  // At column 75 there is room for 6 characters, so a text of 7 starts on the next row. At column
  // 1 a line end would gain nothing: a text longer than 80 is wrapped by writeCharacter instead.
  const auto room = static_cast<std::size_t>(kColumns + 1 - cursorColumn_);
  if (text.size() > room && cursorColumn_ != 1) lineEnd();
  for (char c : text) writeCharacter(static_cast<unsigned char>(c));
}

void Screen::printLine(std::string_view text) {
  printText(text);
  lineEnd();
}

void Screen::printNumber(int value) { printLine(formatFree(value)); }

void Screen::printUsing(std::string_view picture, float value) {
  // No room test as in printText: a number that meets the right edge is split across two rows.
  for (char c : formatUsing(picture, value)) writeCharacter(static_cast<unsigned char>(c));
  lineEnd();
}

void Screen::writeCharacter(unsigned char character) {
  // Column 81 is the deferred wrap: the row is left only when more text comes.
  if (cursorColumn_ > kColumns) lineEnd();
  putCell(cursorRow_, cursorColumn_, character);
  ++cursorColumn_;
}

// On the window's bottom row the text moves up and the cursor's row stays. The bottom row is
// tested first, so a window reaching row 25 scrolls there and the second case is left to a row 25
// outside the window.
void Screen::lineEnd() {
  cursorColumn_ = 1;
  if (cursorRow_ == windowBottom_) {
    scrollWindow();
  } else if (cursorRow_ == kRows && windowBottom_ < kRows) {
    // Row 25 below the window: the line end lands on the window's last row.
    cursorRow_ = windowBottom_;
    scrollWindow();
  } else if (cursorRow_ < kRows) {
    ++cursorRow_;
  }
}

// Widens the window to all 25 rows for this one write, because a pending wrap calls lineEnd, which
// scrolls by the window's bounds. The caller's window is then put back; the cursor keeps its new
// place.
void Screen::writeCharacterUnwindowed(unsigned char character) {
  const int top = windowTop_;
  const int bottom = windowBottom_;
  windowTop_ = 1;
  windowBottom_ = kRows;
  writeCharacter(character);
  windowTop_ = top;
  windowBottom_ = bottom;
}

// With a window of rows 1 to 24 and the cursor on row 24, this moves to row 25, where lineEnd
// would scroll the window.
void Screen::lineEndUnwindowed() {
  const int top = windowTop_;
  const int bottom = windowBottom_;
  windowTop_ = 1;
  windowBottom_ = kRows;
  lineEnd();
  windowTop_ = top;
  windowBottom_ = bottom;
}

void Screen::scrollWindow() { scrollRows(windowTop_, windowBottom_); }

void Screen::scrollRows(int top, int bottom) {
  // Copying forwards is sound although the ranges overlap, as the destination starts before the
  // source. For a band of one row the source is empty and the row is just blanked.
  std::copy(cells_.begin() + index(top + 1, 1), cells_.begin() + index(bottom, kColumns) + 1,
            cells_.begin() + index(top, 1));
  std::fill(cells_.begin() + index(bottom, 1), cells_.begin() + index(bottom, kColumns) + 1, blankCell());
  // LineView in PromptedInput.cpp compares this count to move its remembered rows up, so each
  // scroll must raise it by exactly one.
  ++scrollCount_;
  ++changeCount_;
}

void Screen::putCell(int row, int column, unsigned char character) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return;  // no cell there
  Cell& cell = cells_[static_cast<std::size_t>(index(row, column))];
  Cell written = blankCell();
  written.character = character;
  // Writing what is already there leaves changeCount_ alone, so the renderer can still skip the
  // screen.
  if (cell == written) return;
  cell = written;
  ++changeCount_;
}

void Screen::setCursor(int row, int column) {
  // The row is held to the screen, not to the print window. Column 81 is let through because it
  // stands for the deferred wrap.
  cursorRow_ = std::clamp(row, 1, kRows);
  cursorColumn_ = std::clamp(column, 1, kColumns + 1);
}

}  // namespace frgcat
