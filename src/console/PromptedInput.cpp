// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/PromptedInput.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/InputParsing.h"
#include "console/LineEditor.h"
#include "core/RunTimeError.h"

namespace frgcat {

namespace {

constexpr std::string_view kRedo = "Redo from start";
constexpr std::string_view kOverflow = "Overflow";
constexpr std::string_view kBreak = "*Break*";
constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

// The line's character at a position, which is never negative here.
unsigned char characterOf(const std::string& line, int position) {
  return static_cast<unsigned char>(line[static_cast<std::size_t>(position)]);
}
constexpr int kClosingPauseMs = 300;

// The cursor is shown only while a line input waits for a key; this hides it
// again however the input ends, a break included.
class ShownCursor {
 public:
  explicit ShownCursor(Console& console) : console_(console) {}
  ~ShownCursor() { console_.setCursorShape(CursorShape::Hidden); }
  ShownCursor(const ShownCursor&) = delete;
  ShownCursor& operator=(const ShownCursor&) = delete;

  void show(bool insertMode) { console_.setCursorShape(insertMode ? CursorShape::Block : CursorShape::Underline); }

 private:
  Console& console_;
};

// Where the typed line stands on the screen. It starts at the cursor and runs
// on across rows; the row of each 80-column stretch is kept, since a wrap at
// the window's bottom scrolls the stretches above it up (and row 25 below the
// window does not move at all). A stretch whose row has scrolled away, or that
// is kept off the window below, has row 0; the cursor is never put on one of
// those: the window is drawn again from the line so that the cursor's stretch
// shows.
class LineView {
 public:
  explicit LineView(Screen& screen)
      : screen_(screen),
        startColumn_(screen.cursorColumn()),
        rows_{screen.cursorRow()},
        scrolls_(screen.scrollCount()) {
    for (int column = 1; column < startColumn_ && column <= Screen::kColumns; ++column)
      prompt_.push_back(screen.cell(screen.cursorRow(), column).character);
  }

  // Draws line from position from to its end and blanks the cells the line
  // covered before and covers no longer, in the current colours.
  void draw(const std::string& line, int from) {
    const int length = static_cast<int>(line.size());
    const int end = std::max(length, drawnLength_);
    for (int position = from; position < end; ++position) {
      const unsigned char character = position < length ? characterOf(line, position) : ' ';
      const int row = rowOf(line, stretchOf(position));
      if (row != 0) screen_.putCell(row, columnOf(position), character);
    }
    drawnLength_ = length;
  }

  // The cursor to the cell of position. At the end of a line that fills its
  // row to column 80 it waits at column 81 (the deferred wrap) until the next
  // character; a position at the start of a row already taken stands there.
  void placeCursor(const std::string& line, int position) {
    const int stretch = stretchOf(position);
    if (position > 0 && columnOf(position) == 1 && stretch == static_cast<int>(rows_.size())) {
      screen_.setCursor(shownRowOf(line, stretch - 1), Screen::kColumns + 1);
      return;
    }
    const bool newRow = stretch == static_cast<int>(rows_.size());
    const int row = shownRowOf(line, stretch);
    const int column = columnOf(position);
    if (newRow) screen_.putCell(row, column, ' ');
    screen_.setCursor(row, column);
  }

 private:
  int stretchOf(int position) const { return (startColumn_ - 1 + position) / Screen::kColumns; }
  int columnOf(int position) const { return (startColumn_ - 1 + position) % Screen::kColumns + 1; }

  // The screen row of a stretch, 0 when it is not on the screen. The stretch
  // after the last one is begun with a line end from the last one's row.
  int rowOf(const std::string& line, int stretch) {
    while (stretch >= static_cast<int>(rows_.size())) {
      if (rows_.back() == 0) showStretch(line, static_cast<int>(rows_.size()) - 1);
      screen_.setCursor(rows_.back(), Screen::kColumns + 1);
      screen_.lineEnd();
      followScrolls();
      rows_.push_back(screen_.cursorRow());
    }
    return rowSlot(stretch);
  }

  // The row of a stretch, the window drawn again first if it is not shown.
  int shownRowOf(const std::string& line, int stretch) {
    const int row = rowOf(line, stretch);
    if (row != 0) return row;
    showStretch(line, stretch);
    return rowSlot(stretch);
  }

  // The window's rows drawn again from the line, with the stretch at the top
  // when it lies before those shown, at the bottom when after them.
  void showStretch(const std::string& line, int stretch) {
    const int top = screen_.windowTop();
    const int height = screen_.windowBottom() - top + 1;
    int firstShown = -1;
    for (int s = 0; s < static_cast<int>(rows_.size()) && firstShown < 0; ++s)
      if (rowSlot(s) >= top && rowSlot(s) <= screen_.windowBottom()) firstShown = s;
    const int first = firstShown >= 0 && stretch < firstShown ? stretch : std::max(0, stretch - height + 1);
    for (int s = 0; s < static_cast<int>(rows_.size()); ++s)
      rowSlot(s) = s >= first && s < first + height ? top + (s - first) : 0;
    for (int s = first; s < first + height; ++s) {
      const int row = top + (s - first);
      for (int column = 1; column <= Screen::kColumns; ++column) {
        const int position = s * Screen::kColumns + column - startColumn_;
        screen_.putCell(row, column, characterAt(line, position, column));
      }
    }
  }

  // What a cell of the line's rows shows: the line, the prompt before it, blank after.
  unsigned char characterAt(const std::string& line, int position, int column) const {
    if (position >= 0) return position < static_cast<int>(line.size()) ? characterOf(line, position) : ' ';
    return static_cast<std::size_t>(column - 1) < prompt_.size() ? prompt_[static_cast<std::size_t>(column - 1)] : ' ';
  }

  void followScrolls() {
    const auto scrolled = static_cast<int>(std::min<std::uint64_t>(screen_.scrollCount() - scrolls_, Screen::kRows));
    scrolls_ = screen_.scrollCount();
    if (scrolled == 0) return;
    for (int& row : rows_) {
      if (row < screen_.windowTop() || row > screen_.windowBottom()) continue;
      row -= scrolled;
      if (row < screen_.windowTop()) row = 0;
    }
  }

  // The row kept for a stretch that has one (0 to rows_.size() - 1).
  int& rowSlot(int stretch) { return rows_[static_cast<std::size_t>(stretch)]; }

  Screen& screen_;
  int startColumn_;
  std::vector<int> rows_;
  std::uint64_t scrolls_;
  int drawnLength_ = 0;
  std::vector<unsigned char> prompt_;  // the start row's cells before the line, to draw it again
};

void writeUnwindowed(Screen& screen, std::string_view text) {
  for (char c : text) screen.writeCharacterUnwindowed(static_cast<unsigned char>(c));
}

// Ctrl+C: "*Break*" at the end of the typed text, and the program is to end.
[[noreturn]] void breakOff(Console& console, LineView& view, const std::string& line) {
  console.discardKeys();
  view.placeCursor(line, static_cast<int>(line.size()));
  writeUnwindowed(console.screen(), kBreak);
  throw BreakRequested{};
}

// Steps 1 and 2: the prompt and its "? ", then off column 81 onto a blank cell.
void showPrompt(Screen& screen, std::string_view prompt) {
  for (char c : prompt) screen.writeCharacter(static_cast<unsigned char>(c));
  screen.writeCharacter('?');
  screen.writeCharacter(' ');
  if (screen.cursorColumn() == Screen::kColumns + 1) {
    screen.lineEnd();
    screen.putCell(screen.cursorRow(), 1, ' ');
  }
}

// Edits one line at the cursor until Enter; the cursor stays where it stood then.
std::string editLine(Console& console) {
  LineEditor editor;
  LineView view(console.screen());
  ShownCursor cursor(console);
  // One bell for a burst of keys refused alike: a paste into a full line rings once.
  bool refusedBefore = false;  // the key before was refused too
  LineEditor::Action refusedAction = LineEditor::Action::Ignore;
  std::uint64_t refusedInBurst = 0;
  for (;;) {
    cursor.show(editor.insertMode());
    const std::string key = console.waitKey();
    const LineEditor::Outcome outcome = editor.press(key);
    if (outcome.beep) {
      const LineEditor::Action action = LineEditor::actionOf(key);
      if (!refusedBefore || action != refusedAction || console.quietWaits() != refusedInBurst) console.beep();
      refusedAction = action;
      refusedInBurst = console.quietWaits();
    }
    refusedBefore = outcome.beep;
    if (outcome.breakOff) breakOff(console, view, editor.line());
    if (outcome.done) return editor.line();
    if (outcome.changedFrom >= 0) view.draw(editor.line(), outcome.changedFrom);
    view.placeCursor(editor.line(), editor.position());
  }
}

// Asks until parse accepts a line; Overflow is reported before the retry.
template <typename Parse>
auto askUntilAccepted(Console& console, std::string_view prompt, Parse parse) {
  Screen& screen = console.screen();
  for (;;) {
    showPrompt(screen, prompt);
    const std::string line = editLine(console);
    screen.lineEnd();
    const auto [status, value] = parse(line);
    if (status == ParseStatus::Accepted) return value;
    if (status == ParseStatus::Overflow) {
      screen.lineEnd();
      screen.printText(kOverflow);
    }
    screen.lineEnd();
    screen.printLine(kRedo);
  }
}

}  // namespace

float inputNumber(Console& console, std::string_view prompt) {
  return askUntilAccepted(console, prompt, [](const std::string& line) {
    const NumberParse parsed = parseNumber(line);
    return std::pair{parsed.status, parsed.value};
  });
}

std::string inputText(Console& console, std::string_view prompt) {
  return askUntilAccepted(console, prompt, [](const std::string& line) {
    TextParse parsed = parseText(line);
    return std::pair{parsed.accepted ? ParseStatus::Accepted : ParseStatus::Refused, std::move(parsed.text)};
  });
}

void closingPause(Console& console) {
  Screen& screen = console.screen();
  console.setCursorShape(CursorShape::Hidden);
  screen.lineEndUnwindowed();
  writeUnwindowed(screen, kHitAnyKey);
  console.flush();
  console.clock().sleepMs(kClosingPauseMs);
  console.discardKeys();  // keys typed before the text showed do not count
  console.waitKey();
  screen.lineEndUnwindowed();
  console.flush();
}

}  // namespace frgcat
