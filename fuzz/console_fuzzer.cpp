// SPDX-License-Identifier: GPL-3.0-or-later
// The console's screen operations with arbitrary arguments, from a byte-code
// script. Each operation either raises error 5 and leaves the whole state as
// it was, or does what the PC text screen does; the cursor stays within rows
// 1-25 and columns 1-81 and the print window stays valid. Every flush is
// played into a model terminal, which must then show exactly the screen.
//
// Input, repeated: an opcode byte (taken modulo the number of operations),
// then its arguments. A number argument is one byte b: b - 32 when b < 128,
// otherwise a signed 32-bit number from the next four bytes. A text is a
// length byte and that many bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "console/Console.h"
#include "console/Cp437.h"
#include "core/RunTimeError.h"
#include "support/FakeClock.h"
#include "support/FakeTerminal.h"

namespace {

using frgcat::Cell;
using frgcat::Console;
using frgcat::CursorShape;
using frgcat::Screen;
using frgcat::fuzz::FuzzInput;

constexpr int kRows = Screen::kRows;
constexpr int kColumns = Screen::kColumns;

// Everything an operation may change.
struct State {
  // Row-major with 1-based coordinates: row r, column c sits at (r - 1) * 80 + (c - 1), so row 2,
  // column 1 is index 80.
  std::array<Cell, kRows * kColumns> cells;
  int row, column, top, bottom, foreground, background, border;
  // Both counters take part in the comparison below, so an operation that was refused must not
  // have advanced either of them.
  std::uint64_t scrolls, changes;
  FUZZ_ORACLE bool operator==(const State&) const = default;

  // Returns a reference into the array, and a row lies contiguous in it; sameRow and rowIsBlank
  // rely on this when they walk on from the address of column 1.
  const Cell& at(int r, int c) const { return cells[static_cast<std::size_t>((r - 1) * kColumns + (c - 1))]; }
};

FUZZ_ORACLE State capture(const Screen& screen) {
  State s{};
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c)
      s.cells[static_cast<std::size_t>((r - 1) * kColumns + (c - 1))] = screen.cell(r, c);
  s.row = screen.cursorRow();
  s.column = screen.cursorColumn();
  s.top = screen.windowTop();
  s.bottom = screen.windowBottom();
  s.foreground = screen.foreground();
  s.background = screen.background();
  s.border = screen.border();
  s.scrolls = screen.scrollCount();
  s.changes = screen.changeCount();
  return s;
}

// Foreground 16-31 means colour 0-15 blinking, and only eight background colours reach a cell:
// foreground 20 on background 9 gives a blinking 4 on 1. Pass the state whose pen did the drawing,
// normally the one from before the operation.
Cell blankOf(const State& s, unsigned char character = ' ') {
  return Cell{character, static_cast<std::uint8_t>(s.foreground % 16), s.foreground >= 16,
              static_cast<std::uint8_t>(s.background % 8)};
}

FUZZ_ORACLE bool sameRow(const State& a, int ra, const State& b, int rb) {
  return std::equal(&a.at(ra, 1), &a.at(ra, 1) + kColumns, &b.at(rb, 1));
}

FUZZ_ORACLE bool rowIsBlank(const State& s, int r, const Cell& blank) {
  return std::all_of(&s.at(r, 1), &s.at(r, 1) + kColumns, [&](const Cell& c) { return c == blank; });
}

// The line end of the PC screen: where the cursor row goes, and whether the
// window scrolls instead.
struct LineEnd {
  int row;
  bool scrolls;
};
// With the window ending at row 20: from row 20 the cursor stays and the window scrolls; from row
// 25, below the window, it jumps to 20 and the window scrolls; from row 10 it just goes to 11.
LineEnd lineEndFrom(int row, int bottom) {
  if (row == bottom) return {row, true};
  if (row == kRows && bottom < kRows) return {bottom, true};
  return {row + 1, false};
}

// Rows top to bottom moved up one, the bottom row blank; nothing else changed.
FUZZ_ORACLE void checkScrolled(const State& before, const State& after, int top, int bottom) {
  FUZZ_CHECK(after.scrolls == before.scrolls + 1);
  for (int r = 1; r <= kRows; ++r) {
    // Rows outside the window, row 25 under a shorter window among them, must come through
    // untouched.
    if (r < top || r > bottom) FUZZ_CHECK(sameRow(after, r, before, r));
    else if (r < bottom) FUZZ_CHECK(sameRow(after, r, before, r + 1));
    else FUZZ_CHECK(rowIsBlank(after, r, blankOf(before)));
  }
}

FUZZ_ORACLE void checkInvariants(const Screen& s) {
  FUZZ_CHECK(s.cursorRow() >= 1 && s.cursorRow() <= kRows);
  // Column 81 is legal: it is where the cursor rests after a character in column 80, and the line
  // only ends when the next one is written.
  FUZZ_CHECK(s.cursorColumn() >= 1 && s.cursorColumn() <= kColumns + 1);
  FUZZ_CHECK(s.windowTop() >= 1 && s.windowTop() <= s.windowBottom() && s.windowBottom() <= kRows);
  FUZZ_CHECK(s.foreground() >= 0 && s.foreground() <= 31);
  FUZZ_CHECK(s.background() >= 0 && s.background() <= 15);
  FUZZ_CHECK(s.border() >= 0 && s.border() <= 15);
}

// Runs one raising operation: error 5 exactly when the arguments are out of
// range, and then nothing changed.
template <typename Operation>
bool checkedCall(Screen& screen, bool valid, Operation operation) {
  const State before = capture(screen);
  try {
    operation();
  } catch (const frgcat::RunTimeError& error) {
    FUZZ_CHECK(error.number() == frgcat::err::kIllegalFunctionCall);
    FUZZ_CHECK(!valid);
    FUZZ_CHECK(capture(screen) == before);
    return false;
  }
  FUZZ_CHECK(valid);
  return true;
}

// The terminal as the renderer's bytes leave it: cells, pen and cursor. A
// cell the renderer never drew is unknown; so is the pen after SGR 0 until
// colours are given, and the column after writing in column 80 (a pending
// wrap that the renderer must never rely on).
class TerminalModel {
 public:
  FUZZ_ORACLE void play(std::string_view bytes) {
    while (!bytes.empty()) {
      // Each branch removes at least one byte, so the loop ends; the length check on a decoded
      // character guarantees it for text.
      const auto b = static_cast<unsigned char>(bytes.front());
      if (b == '\a') {
        bytes.remove_prefix(1);
      } else if (b == 0x1b) {
        bytes.remove_prefix(controlSequence(bytes));
      } else {
        const frgcat::Utf8Character c = frgcat::decodeUtf8(bytes);
        FUZZ_CHECK(c.length > 0 && c.codePoint.has_value());
        // No raw control byte may be sent, carriage return and line feed included: the renderer
        // has to place its text with control sequences.
        FUZZ_CHECK(b >= 0x20 && b != 0x7F);
        print(*c.codePoint);
        bytes.remove_prefix(c.length);
      }
    }
  }

  // Run after a flush has been played. It reads the screen itself rather than what the renderer
  // believes it drew, so a cell wrongly skipped as unchanged shows up here.
  FUZZ_ORACLE void checkShows(const Screen& screen, CursorShape shape) const {
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kColumns; ++c) {
        const Shown& shown = cells_[index(r, c)];
        const Cell& cell = screen.cell(r, c);
        // Fails for a cell not drawn since the start or since the last clear, even if it would be
        // blank on a real terminal.
        FUZZ_CHECK(shown.known);
        FUZZ_CHECK(shown.character == frgcat::cp437ToUnicode(cell.character));
        FUZZ_CHECK(shown.foreground == cell.foreground && shown.background == cell.background);
        FUZZ_CHECK(shown.blink == cell.blink);
      }
    FUZZ_CHECK(visible_ == (shape != CursorShape::Hidden));
    // Where a hidden cursor stands, and its shape, cannot be seen, so the renderer is free to
    // leave both stale.
    if (shape == CursorShape::Hidden) return;
    FUZZ_CHECK(shape_ == shape);
    // The screen's column 81 has no place on the terminal, so the cursor is expected on column 80.
    FUZZ_CHECK(row_ == screen.cursorRow() && column_ == std::min(screen.cursorColumn(), kColumns));
  }

 private:
  struct Shown {
    bool known = false;
    char32_t character = 0;
    int foreground = -1, background = -1;
    bool blink = false;
  };

  static std::size_t index(int r, int c) { return static_cast<std::size_t>((r - 1) * kColumns + (c - 1)); }

  FUZZ_ORACLE void print(char32_t character) {
    // Catches text sent before the first cursor move, while the position is still -1, and text
    // sent after column 80 without a new move.
    FUZZ_CHECK(row_ >= 1 && row_ <= kRows && column_ >= 1 && column_ <= kColumns);
    FUZZ_CHECK(foreground_ >= 0 && background_ >= 0);
    cells_[index(row_, column_)] = {true, character, foreground_, background_, blink_};
    ++column_;  // column 81: the pending wrap
  }

  // Parses ESC [ [?] params [ ] final; returns its length.
  FUZZ_ORACLE std::size_t controlSequence(std::string_view bytes) {
    FUZZ_CHECK(bytes.size() >= 3 && bytes[1] == '[');
    std::size_t i = 2;
    const bool privateMode = bytes[i] == '?';
    if (privateMode) ++i;
    // -1 marks a parameter that was left out. ESC [ H gives {-1} and ESC [ ; 5 H gives {-1, 5}, so
    // the list is never empty and act may read params[0].
    std::vector<int> params{-1};
    for (; i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';'); ++i) {
      if (bytes[i] == ';') {
        params.push_back(-1);
      } else {
        // The max turns a parameter still absent into 0 before its first digit: 12 goes from -1 to
        // 1 to 12. The limit that follows is tested at each digit, which keeps the product far
        // from overflow.
        params.back() = std::max(params.back(), 0) * 10 + (bytes[i] - '0');
        FUZZ_CHECK(params.back() < 10000);
      }
    }
    // The space is part of the cursor shape sequence, as in ESC [ 4 SP q; act refuses it before
    // any other final byte.
    const bool space = i < bytes.size() && bytes[i] == ' ';
    if (space) ++i;
    FUZZ_CHECK(i < bytes.size());
    act(bytes[i], privateMode, space, params);
    // Counts the final byte too, so that play goes on right after the sequence.
    return i + 1;
  }

  // Only an absent parameter takes the fallback. An explicit 0 stays 0, so a move to row 0 fails
  // the range check instead of being read as row 1.
  static int orDefault(int param, int fallback) { return param < 0 ? fallback : param; }

  FUZZ_ORACLE void act(char final, bool privateMode, bool space, const std::vector<int>& params) {
    if (privateMode) {
      // Private mode 25 shows or hides the cursor; no other private mode is accepted.
      FUZZ_CHECK(params.size() == 1 && params[0] == 25 && (final == 'h' || final == 'l'));
      visible_ = final == 'h';
      return;
    }
    if (space) {
      FUZZ_CHECK(final == 'q' && params.size() == 1);
      const int code = orDefault(params[0], 0);
      // 2 is the steady block and 4 the steady underline. An absent code becomes 0 and is refused.
      FUZZ_CHECK(code == 2 || code == 4);
      shape_ = code == 2 ? CursorShape::Block : CursorShape::Underline;
      return;
    }
    switch (final) {
      case 'H':
        FUZZ_CHECK(params.size() <= 2);
        row_ = orDefault(params[0], 1);
        column_ = params.size() > 1 ? orDefault(params[1], 1) : 1;
        FUZZ_CHECK(row_ >= 1 && row_ <= kRows && column_ >= 1 && column_ <= kColumns);
        return;
      case 'C':
      case 'D': {
        FUZZ_CHECK(params.size() == 1);
        FUZZ_CHECK(row_ >= 1 && column_ >= 1 && column_ <= kColumns);  // not from a pending wrap
        const int n = orDefault(params[0], 1);
        column_ += final == 'C' ? n : -n;
        // A real terminal would stop at the edge of the line. The model fails instead, so a wrong
        // distance cannot hide behind that.
        FUZZ_CHECK(column_ >= 1 && column_ <= kColumns);
        return;
      }
      case 'J':
        FUZZ_CHECK(params.size() == 1 && params[0] == 2);
        // Cleared cells count as unknown, not as blank, so the renderer must draw all of them
        // again before the next comparison. Pen and cursor position are kept.
        for (Shown& cell : cells_) cell.known = false;
        return;
      case 'm':
        // Codes act in the order given, so 0;33 resets and then colours, while 33;0 would leave
        // the pen without colours. A bare ESC [ m is a reset.
        for (const int p : params) sgr(orDefault(p, 0));
        return;
      // FUZZ_CHECK prints its condition as text, so the string appears in the failure message.
      default: FUZZ_CHECK(false && "a control sequence the renderer has no business sending");
    }
  }

  FUZZ_ORACLE void sgr(int code) {
    // ANSI colour order to the PC's: black, red, green, yellow, blue, magenta, cyan, white.
    constexpr std::array<int, 8> pcOfAnsi{0, 4, 2, 6, 1, 5, 3, 7};
    if (code == 0) {
      foreground_ = background_ = -1;  // the terminal's own defaults
      blink_ = false;
    } else if (code >= 30 && code <= 37) {
      // Code 33 has index 3 and becomes PC colour 6; in the bright range below, 91 has index 1 and
      // becomes 4 + 8 = 12.
      foreground_ = pcOfAnsi[static_cast<std::size_t>(code - 30)];
    } else if (code >= 90 && code <= 97) {
      foreground_ = pcOfAnsi[static_cast<std::size_t>(code - 90)] + 8;
    } else if (code >= 40 && code <= 47) {
      // Only the eight plain backgrounds are accepted, which matches the 0-7 that a cell can hold.
      background_ = pcOfAnsi[static_cast<std::size_t>(code - 40)];
    } else if (code == 5 || code == 25) {
      blink_ = code == 5;
    } else {
      FUZZ_CHECK(false && "an SGR code the renderer has no business sending");
    }
  }

  std::array<Shown, kRows * kColumns> cells_{};
  int foreground_ = -1, background_ = -1;
  bool blink_ = false;
  int row_ = -1, column_ = -1;  // unknown until the first move
  // Starts as shown, so a first flush with a hidden cursor passes only if the renderer really sent
  // the sequence that hides it.
  bool visible_ = true;
  // No sequence sets this to Hidden, so the first comparison with a visible cursor needs an
  // explicit shape from the renderer.
  CursorShape shape_ = CursorShape::Hidden;
};

// One byte gives -32 to 95, which covers the edges of rows, columns and colours with short seeds:
// byte 57 is 25. From 0x80 up the byte is only a marker, and the value comes from the next four.
int number(FuzzInput& in) {
  const std::uint8_t b = in.byte();
  return b < 0x80 ? b - 32 : in.i32();
}

// An absent argument takes no bytes from the input.
std::optional<int> maybeNumber(FuzzInput& in, bool present) {
  if (!present) return std::nullopt;
  return number(in);
}

// An absent value counts as in range, since there is nothing to refuse.
bool inRange(std::optional<int> value, int low, int high) { return !value || (*value >= low && *value <= high); }

// Where printing text of size n (n > 0) leaves the column, after the room test.
int columnAfterPrint(int column, std::size_t n) {
  // Text that does not fit in the rest of the line starts on a new one, unless it is already at
  // column 1. From column 78 there is room for 3: three characters end at column 81, but five
  // start again at column 1 and end at 6.
  const int start = n > static_cast<std::size_t>(kColumns + 1 - column) && column != 1 ? 1 : column;
  // Works out the last character's 0-based column, then adds 2 for the cursor after it. 100
  // characters from column 1 give 99 % 80 + 2 = 21. The result lies in 2-81, and n = 0 would break
  // the sum.
  return static_cast<int>((static_cast<std::size_t>(start) - 1 + n - 1) % kColumns) + 2;
}

FUZZ_ORACLE void checkLastWritten(const State& s, unsigned char character) {
  // Tested first because the cell looked up is the one left of the cursor.
  FUZZ_CHECK(s.column >= 2);
  FUZZ_CHECK(s.at(s.row, s.column - 1) == blankOf(s, character));
}

class Script {
 public:
  Script() : terminal_(clock_), console_(terminal_, clock_) {}

  void run(FuzzInput& in) {
    while (!in.empty()) {
      // The input is tested for its end only between operations; one that runs out in its
      // arguments reads zeros and is still carried out.
      step(in);
      checkInvariants(screen());
    }
    // Compares the final screen even when the script never asked for a flush; an empty input gets
    // here too and checks the first picture.
    flushAndCompare();
  }

 private:
  Screen& screen() { return console_.screen(); }

  FUZZ_ORACLE void flushAndCompare() {
    console_.flush();
    model_.play(terminal_.written);
    // Emptied so that the next flush plays only its own bytes. The model is not reset, so it
    // builds up the picture across flushes just as a terminal does.
    terminal_.written.clear();
    model_.checkShows(screen(), console_.cursorShape());
  }

  void step(FuzzInput& in) {
    const State before = capture(screen());
    switch (in.byte() % 20) {
      case 0: {
        const std::uint8_t given = in.byte();
        const auto fg = maybeNumber(in, given & 1);
        const auto bg = maybeNumber(in, given & 2);
        const auto border = maybeNumber(in, given & 4);
        // A call with none of the three arguments is an error as well. The bits of given choose
        // them: 5 passes foreground and border.
        const bool valid = (fg || bg || border) && inRange(fg, 0, 31) && inRange(bg, 0, 15) && inRange(border, 0, 15);
        if (checkedCall(screen(), valid, [&] { console_.setColours(fg, bg, border); })) {
          // The expected state is the old one with just these fields replaced, so a changed cell,
          // cursor or counter fails too.
          State expected = before;
          expected.foreground = fg.value_or(before.foreground);
          expected.background = bg.value_or(before.background);
          expected.border = border.value_or(before.border);
          FUZZ_CHECK(capture(screen()) == expected);
        }
        break;
      }
      case 1: {
        const int top = number(in);
        const int bottom = number(in);
        const bool valid = top >= 1 && bottom >= top && bottom <= kRows;
        if (checkedCall(screen(), valid, [&] { console_.setPrintWindow(top, bottom); })) {
          State expected = before;
          // Setting the window also moves the cursor to its first row, column 1.
          expected.top = expected.row = top;
          expected.bottom = bottom;
          expected.column = 1;
          FUZZ_CHECK(capture(screen()) == expected);
        }
        break;
      }
      case 2: {
        const int row = number(in);
        const int column = number(in);
        // Row 25 can be reached even when the window ends above it; other rows outside the window
        // are refused. Column 81 is refused too, although writing can leave the cursor there.
        const bool rowFits = (row >= before.top && row <= before.bottom) || (row == kRows && before.bottom < kRows);
        const bool valid = rowFits && column >= 1 && column <= kColumns;
        if (checkedCall(screen(), valid, [&] { console_.locate(row, column); })) {
          State expected = before;
          expected.row = row;
          expected.column = column;
          FUZZ_CHECK(capture(screen()) == expected);
        }
        break;
      }
      case 3: {
        console_.resetPrintWindow();
        const State after = capture(screen());
        FUZZ_CHECK(after.top == 1 && after.bottom == kRows && after.row == 1 && after.column == 1);
        FUZZ_CHECK(after.cells == before.cells);
        break;
      }
      case 4: {
        console_.clearWindow();
        const State after = capture(screen());
        for (int r = 1; r <= kRows; ++r) {
          // Row 25 is cleared along with the window even when it lies outside: with window 5-10,
          // rows 5-10 and 25 go blank and the cursor goes to row 5.
          if ((r >= before.top && r <= before.bottom) || r == kRows) FUZZ_CHECK(rowIsBlank(after, r, blankOf(before)));
          else FUZZ_CHECK(sameRow(after, r, before, r));
        }
        FUZZ_CHECK(after.row == before.top && after.column == 1);
        break;
      }
      case 5:
      case 6: {
        // The text is read before the flag, in separate statements, which fixes the byte order
        // that seed files depend on.
        const std::string_view text = in.counted();
        const bool line = (in.byte() & 1) != 0;
        if (line) console_.printLine(text);
        else console_.printText(text);
        const State after = capture(screen());
        if (line) {
          FUZZ_CHECK(after.column == 1);
        } else if (!text.empty()) {
          FUZZ_CHECK(after.column == columnAfterPrint(before.column, text.size()));
          // Holds for any byte, so a line feed or bell within the text has to land in a cell as a
          // character and not act as a control.
          checkLastWritten(after, static_cast<unsigned char>(text.back()));
        } else {
          FUZZ_CHECK(after == before);
        }
        break;
      }
      case 7:
        console_.printNumber(number(in));
        FUZZ_CHECK(screen().cursorColumn() == 1);
        break;
      case 8: {
        const std::string_view picture = in.counted();
        // The value can be any bit pattern, NaN and the infinities included. Only the column is
        // checked; what was printed is left to the next flush to compare.
        console_.printUsing(picture, in.f32());
        FUZZ_CHECK(screen().cursorColumn() == 1);
        break;
      }
      case 9:
      case 11: {
        const std::uint8_t character = in.byte();
        const bool unwindowed = (in.byte() & 1) != 0;
        if (unwindowed) screen().writeCharacterUnwindowed(character);
        else screen().writeCharacter(character);
        const State after = capture(screen());
        int row = before.row;
        // The row changes only when a wrap was pending. From column 81 on the window's last row,
        // the window scrolls, the row stays and the character lands in column 1, leaving the
        // cursor at 2.
        if (before.column > kColumns) row = lineEndFrom(before.row, unwindowed ? kRows : before.bottom).row;
        FUZZ_CHECK(after.row == row && after.column == (before.column > kColumns ? 1 : before.column) + 1);
        FUZZ_CHECK(after.top == before.top && after.bottom == before.bottom);
        checkLastWritten(after, character);
        break;
      }
      case 10:
      case 12: {
        const bool unwindowed = (in.byte() & 1) != 0;
        if (unwindowed) screen().lineEndUnwindowed();
        else screen().lineEnd();
        const int top = unwindowed ? 1 : before.top;
        // Without the window the whole screen counts as one, so only a line end on row 25 scrolls,
        // and it moves all 25 rows.
        const int bottom = unwindowed ? kRows : before.bottom;
        const LineEnd expected = lineEndFrom(before.row, bottom);
        const State after = capture(screen());
        FUZZ_CHECK(after.row == expected.row && after.column == 1);
        FUZZ_CHECK(after.top == before.top && after.bottom == before.bottom);
        if (expected.scrolls) checkScrolled(before, after, top, bottom);
        else FUZZ_CHECK(after.cells == before.cells && after.scrolls == before.scrolls);
        break;
      }
      case 13: {
        screen().scrollWindow();
        const State after = capture(screen());
        checkScrolled(before, after, before.top, before.bottom);
        FUZZ_CHECK(after.row == before.row && after.column == before.column);
        break;
      }
      case 14: {
        const int row = number(in);
        const int column = number(in);
        const std::uint8_t character = in.byte();
        screen().putCell(row, column, character);
        State expected = before;
        const bool onScreen = row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
        // Off-screen coordinates must be ignored without an error; the test also keeps the index
        // inside the array.
        if (onScreen)
          expected.cells[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))] = blankOf(before, character);
        State after = capture(screen());
        // The change counter goes up by one only if the cell really differs, so writing the same
        // character in the same colours again must not count.
        FUZZ_CHECK(after.changes == before.changes + (expected.cells == before.cells ? 0 : 1));
        // The counter has just been checked, so it is evened out here and the full comparison can
        // cover everything else, the unmoved cursor included.
        after.changes = expected.changes;
        FUZZ_CHECK(after == expected);
        break;
      }
      case 15: {
        const int row = number(in);
        const int column = number(in);
        screen().setCursor(row, column);
        State expected = before;
        // Unlike locate, this clamps instead of raising and pays no heed to the window: row 90
        // becomes 25 and column -5 becomes 1. Column 81 is allowed.
        expected.row = std::clamp(row, 1, kRows);
        expected.column = std::clamp(column, 1, kColumns + 1);
        FUZZ_CHECK(capture(screen()) == expected);
        break;
      }
      case 16: flushAndCompare(); break;
      case 17:
        // The model keeps its cells through the resize, so whatever the flush redraws must again
        // end in exactly the screen.
        terminal_.resizePending = true;
        flushAndCompare();
        break;
      case 18: console_.setCursorShape(static_cast<CursorShape>(in.byte() % 3)); break;
      case 19:
        console_.beep();
        FUZZ_CHECK(capture(screen()) == before);
        break;
    }
  }

  // Members are built in this order, and the console is constructed from the clock and the
  // terminal, so both must stay declared ahead of it.
  frgcat::testing::FakeClock clock_;
  frgcat::testing::FakeTerminal terminal_;
  Console console_;
  TerminalModel model_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  // A fresh script for every input keeps runs independent, so a failing input can be replayed by
  // itself.
  Script script;
  script.run(in);
  return 0;
}
