// SPDX-License-Identifier: GPL-3.0-or-later
// Prompted input on the console, from any print window and cursor, with
// terminal bytes typed in arbitrary chunks: the prompt, the line editing on
// the screen with its wrapping and scrolling, Redo from start, Overflow, the
// break and the closing pause. The cursor stays on the screen at every key,
// the print window is left as it was and nothing is written outside it, an
// accepted number is finite, and the cursor is hidden again however the
// input ends.
//
// Input: a flags byte (bit 0: inputText rather than inputNumber; bit 1: the
// cursor placed with setCursor anywhere rather than with locate), the window's
// top and bottom row, the cursor's row and column (each one byte, brought
// into range), the prompt (a length byte and its bytes), then terminal reads:
// a length byte and that many bytes, repeated.
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>

#include "FuzzInput.h"
#include "console/Console.h"
#include "console/PromptedInput.h"
#include "core/RunTimeError.h"
#include "support/FakeClock.h"

namespace {

using frgcat::Console;
using frgcat::CursorShape;
using frgcat::Screen;
using frgcat::fuzz::FuzzInput;

// Hands out the scripted reads; once they are used up, a few empty reads
// (each moving the clock on by its time-out) and then the terminal goes away.
class ScriptedTerminal final : public frgcat::Terminal {
 public:
  explicit ScriptedTerminal(frgcat::testing::FakeClock& clock) : clock_(clock) {}

  void watch(const Console* console) { console_ = console; }
  void type(std::string_view bytes) { reads_.emplace_back(bytes); }

  void write(std::string_view) override {}
  bool read(std::string& out, int timeoutMs) override {
    // Every key is read from here: the moment to look at the screen.
    if (console_ != nullptr) {
      const Screen& screen = console_->screen();
      FUZZ_CHECK(screen.cursorRow() >= 1 && screen.cursorRow() <= Screen::kRows);
      FUZZ_CHECK(screen.cursorColumn() >= 1 && screen.cursorColumn() <= Screen::kColumns + 1);
    }
    if (reads_.empty()) {
      if (++emptyReads_ > 8) throw frgcat::StopRequested{0};  // 80 ms: a lone Esc has expired
      clock_.advance(timeoutMs);
      return false;
    }
    out += reads_.front();
    reads_.pop_front();
    return true;
  }
  bool takeResize() override { return false; }

 private:
  frgcat::testing::FakeClock& clock_;
  const Console* console_ = nullptr;
  std::deque<std::string> reads_;
  int emptyReads_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  frgcat::testing::FakeClock clock;
  ScriptedTerminal terminal(clock);
  Console console(terminal, clock);
  Screen& screen = console.screen();

  const std::uint8_t flags = in.byte();
  const int top = in.byte() % Screen::kRows + 1;
  const int bottom = top + in.byte() % (Screen::kRows - top + 1);
  screen.setPrintWindow(top, bottom);
  const std::uint8_t row = in.byte();
  const std::uint8_t column = in.byte();
  if ((flags & 2) != 0) {
    screen.setCursor(row % Screen::kRows + 1, column % (Screen::kColumns + 1) + 1);
  } else {
    const int rows = bottom - top + 1 + (bottom < Screen::kRows ? 1 : 0);  // row 25 below the window
    const int r = top + row % rows;
    screen.locate(r > bottom ? Screen::kRows : r, column % Screen::kColumns + 1);
  }
  // A screen full of text, so that a stray blank shows too.
  for (int r = 1; r <= Screen::kRows; ++r)
    for (int c = 1; c <= Screen::kColumns; ++c) screen.putCell(r, c, static_cast<unsigned char>('a' + (r + c) % 26));
  const Screen untouched = screen;
  const bool fromWindow = (flags & 2) == 0;

  const std::string prompt(in.counted());
  while (!in.empty()) terminal.type(in.counted());
  terminal.watch(&console);

  bool brokeOff = false;
  try {
    if ((flags & 1) != 0) {
      const std::string text = frgcat::inputText(console, prompt);
      FUZZ_CHECK(text.size() <= 255);
    } else {
      const float value = frgcat::inputNumber(console, prompt);
      FUZZ_CHECK(std::isfinite(value));
    }
  } catch (const frgcat::BreakRequested&) {
    brokeOff = true;
    FUZZ_CHECK(console.cursorShape() == CursorShape::Hidden);
    try {
      frgcat::closingPause(console);
    } catch (const frgcat::StopRequested&) {
    }
  } catch (const frgcat::StopRequested&) {
  }
  // Started in the window (or on row 25 below it), the input writes nowhere
  // else; only the texts after a break are written outside the window.
  if (fromWindow && !brokeOff) {
    for (int r = 1; r < Screen::kRows; ++r) {
      if (r >= top && r <= bottom) continue;
      for (int c = 1; c <= Screen::kColumns; ++c) FUZZ_CHECK(screen.cell(r, c) == untouched.cell(r, c));
    }
  }
  FUZZ_CHECK(console.cursorShape() == CursorShape::Hidden);
  FUZZ_CHECK(screen.windowTop() == top && screen.windowBottom() == bottom);
  FUZZ_CHECK(screen.cursorRow() >= 1 && screen.cursorRow() <= Screen::kRows);
  FUZZ_CHECK(screen.cursorColumn() >= 1 && screen.cursorColumn() <= Screen::kColumns + 1);
  return 0;
}
