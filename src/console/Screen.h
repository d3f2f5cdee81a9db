// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 80x25 colour text screen as a model: cells, colour state, print window
// and cursor, with the exact rules of the PC text screen. No I/O.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace frgcat {

struct Cell {
  unsigned char character = ' ';  // code page 437
  std::uint8_t foreground = 7;    // 0-15
  bool blink = false;
  std::uint8_t background = 0;  // 0-7
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  Screen();

  // Each of these raises RunTimeError 5 on an argument out of range and then
  // leaves every part of the state as it was.
  void setColours(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                  std::optional<int> border = std::nullopt);
  void setPrintWindow(int topRow, int bottomRow);
  void locate(int row, int column);

  // These cannot fail.
  void resetPrintWindow();
  void clearWindow();  // the window's rows and row 25; cursor to (top, 1)
  void printText(std::string_view text);
  void printLine(std::string_view text = {});
  void printNumber(int value);  // a 16-bit value in the free format, then a line end
  void printUsing(std::string_view picture, float value);

  // One character at the cursor with the deferred wrap (column 81), no room test.
  void writeCharacter(unsigned char character);
  // Column 1 of the next row of the window, scrolling at its bottom row.
  void lineEnd();
  // The same two, outside the print window: a line end on row 25 scrolls all 25 rows.
  void writeCharacterUnwindowed(unsigned char character);
  void lineEndUnwindowed();
  void scrollWindow();

  // Low-level access for the line editor: a cell written in the current
  // colours without moving the cursor, and an unchecked cursor move
  // (row 1-25, column 1-81).
  void putCell(int row, int column, unsigned char character);
  void setCursor(int row, int column);

  const Cell& cell(int row, int column) const { return cells_[static_cast<std::size_t>(index(row, column))]; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  int windowTop() const { return windowTop_; }
  int windowBottom() const { return windowBottom_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  int border() const { return border_; }
  // Counts every scroll of any band, so a caller can follow text that moved up.
  std::uint64_t scrollCount() const { return scrollCount_; }
  // Counts every change to any cell, so a renderer can skip an unchanged screen.
  std::uint64_t changeCount() const { return changeCount_; }

 private:
  static int index(int row, int column) { return (row - 1) * kColumns + (column - 1); }
  Cell blankCell() const;
  void scrollRows(int top, int bottom);

  std::array<Cell, std::size_t{kRows} * kColumns> cells_{};
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  int windowTop_ = 1;
  int windowBottom_ = 24;
  int cursorRow_ = 24;
  int cursorColumn_ = 1;
  std::uint64_t scrollCount_ = 0;
  std::uint64_t changeCount_ = 0;
};

}  // namespace frgcat
