// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/Renderer.h"

#include <array>
#include <string>

#include "console/Cp437.h"

namespace frgcat {

namespace {

// PC palette order (black, blue, green, cyan, red, magenta, brown, white) to
// the ANSI order (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<int, 8> kAnsiOfPc{0, 4, 2, 6, 1, 5, 3, 7};

// PC colours 0-7 give codes 30-37 and 8-15 the bright codes 90-97: for 12, 12 % 8 = 4 maps to 1,
// so the code is 91.
int foregroundCode(int pc) { return (pc < 8 ? 30 : 90) + kAnsiOfPc[static_cast<std::size_t>(pc % 8)]; }
int backgroundCode(int pc) { return 40 + kAnsiOfPc[static_cast<std::size_t>(pc % 8)]; }

constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";

std::string_view shapeSequence(CursorShape shape) {
  return shape == CursorShape::Block ? "\x1b[2 q" : "\x1b[4 q";  // steady block, steady underline
}

void appendNumber(int n, std::string& out) { out += std::to_string(n); }

}  // namespace

// Clearing valid_ forces every cell out again. The -1 values make setPen start with a reset,
// moveTo send an absolute position, and render send the cursor's visibility and shape anew.
void Renderer::invalidate() {
  valid_ = false;
  penForeground_ = penBackground_ = penBlink_ = -1;
  cursorRow_ = cursorColumn_ = -1;
  shownShape_ = -1;
}

void Renderer::render(const Screen& screen, CursorShape shape, std::string& out) {
  const int wantedShape = static_cast<int>(shape);
  if (shape == CursorShape::Hidden && shownShape_ != wantedShape) {
    out += kHideCursor;  // before drawing, so the cursor does not run along
    shownShape_ = wantedShape;
  }
  // The pointer is compared as well as the count, since two screens can have the same count.
  // Cursor moves and shape changes do not raise the count, so they are handled after the loop even
  // when no cell is drawn.
  const bool unchanged = valid_ && drawnScreen_ == &screen && drawnChanges_ == screen.changeCount();
  for (int row = 1; row <= Screen::kRows && !unchanged; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = screen.cell(row, column);
      Cell& shown = shown_[static_cast<std::size_t>(row - 1) * Screen::kColumns + static_cast<std::size_t>(column - 1)];
      // Without valid_ the contents of shown_ say nothing about the terminal, so a match with it
      // must not skip the cell.
      if (valid_ && cell == shown) continue;
      moveTo(row, column, out);
      setPen(cell, out);
      appendCp437AsUtf8(cell.character, out);
      shown = cell;
      // After column 80 the terminal holds a pending wrap (or, without
      // autowrap, stays put): never rely on either, position afresh.
      cursorColumn_ = column < Screen::kColumns ? column + 1 : -1;
      // With the row unknown too, moveTo can neither return early nor choose a relative move, so
      // the next position is sent in absolute form.
      if (cursorColumn_ < 0) cursorRow_ = -1;
    }
  }
  valid_ = true;
  drawnScreen_ = &screen;
  drawnChanges_ = screen.changeCount();
  if (shape != CursorShape::Hidden) {
    // The model's column 81, a wrap still pending, has no cell on the terminal; the cursor is
    // shown on column 80 instead.
    moveTo(screen.cursorRow(), std::min(screen.cursorColumn(), Screen::kColumns), out);
    if (shownShape_ != wantedShape) {
      out += shapeSequence(shape);
      // Going from block to underline needs only the shape sequence. The comparison relies on
      // Hidden being ordered before the visible shapes in CursorShape.
      if (shownShape_ <= static_cast<int>(CursorShape::Hidden)) out += kShowCursor;
      shownShape_ = wantedShape;
    }
  }
}

// Builds the absolute sequence, and on a known row also a relative one, which wins only when
// strictly shorter. From row 5, column 10 to column 12, "[2C" beats "[5;12H". Parameters equal to
// 1 are left out because the terminal takes 1 as their default.
void Renderer::moveTo(int row, int column, std::string& out) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  std::string absolute = "\x1b[";
  if (row != 1 || column != 1) appendNumber(row, absolute);
  if (column != 1) {
    absolute += ';';
    appendNumber(column, absolute);
  }
  absolute += 'H';
  if (row == cursorRow_ && cursorColumn_ > 0) {
    const int distance = column - cursorColumn_;
    std::string relative = "\x1b[";
    if (distance != 1 && distance != -1) appendNumber(distance > 0 ? distance : -distance, relative);
    relative += distance > 0 ? 'C' : 'D';
    if (relative.size() < absolute.size()) absolute = relative;
  }
  out += absolute;
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Renderer::setPen(const Cell& cell, std::string& out) {
  std::string codes;
  auto add = [&codes](int code) {
    if (!codes.empty()) codes += ';';
    codes += std::to_string(code);
  };
  // The three pen fields are set and cleared together, so an unknown foreground means that all
  // three are unknown.
  if (penForeground_ < 0) add(0);  // unknown pen: start from the terminal's defaults
  const bool reset = penForeground_ < 0;
  if (reset || penForeground_ != cell.foreground) add(foregroundCode(cell.foreground));
  if (reset || penBackground_ != cell.background) add(backgroundCode(cell.background));
  // Code 0 has already turned blinking off, so after a reset only blinking on needs a code.
  if ((reset && cell.blink) || (!reset && penBlink_ != static_cast<int>(cell.blink))) add(cell.blink ? 5 : 25);
  if (codes.empty()) return;
  out += "\x1b[" + codes + "m";
  penForeground_ = cell.foreground;
  penBackground_ = cell.background;
  penBlink_ = cell.blink ? 1 : 0;
}

}  // namespace frgcat
