// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns the screen model into terminal bytes, writing only the cells that
// differ from what the terminal already shows. Pure: no I/O.
#include <array>
#include <cstdint>
#include <string>

#include "console/CursorShape.h"
#include "console/Screen.h"

namespace frgcat {

class Renderer {
 public:
  // Appends to out what brings the terminal from its last picture to screen,
  // with the cursor hidden, or shown at the screen's cursor in the shape.
  void render(const Screen& screen, CursorShape shape, std::string& out);
  // The next render repaints every cell (first drawing, a resize).
  void invalidate();

 private:
  // Moves the terminal's cursor by the shortest sequence known to be safe.
  void moveTo(int row, int column, std::string& out);
  // The SGR codes that bring the pen to the cell's colours, none if it has them.
  void setPen(const Cell& cell, std::string& out);

  std::array<Cell, std::size_t{Screen::kRows} * Screen::kColumns> shown_{};
  bool valid_ = false;
  // The screen and its change count as last drawn: an unchanged screen,
  // polled ten times a second at the menu, is not compared cell by cell again.
  const Screen* drawnScreen_ = nullptr;
  std::uint64_t drawnChanges_ = 0;
  // What the terminal's pen and cursor are known to be; -1 when unknown.
  int penForeground_ = -1;
  int penBackground_ = -1;
  int penBlink_ = -1;
  int cursorRow_ = -1;
  int cursorColumn_ = -1;
  int shownShape_ = -1;
};

}  // namespace frgcat
