// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/WindowWait.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "console/KeyDecoder.h"
#include "console/PosixTerminal.h"
#include "core/RunTimeError.h"

namespace frgcat {

namespace {

// Holds the program back while the window is smaller than the screen needs. The outer function
// decides whether to wait at all and turns every way out into an exit status or nothing; the loop
// inside writes one request to grow, then alternates between reading keys and measuring again
// after a resize or a suspension. The picture is built afresh from the latest size each time, so
// its wrapping and centring follow the window.
constexpr int kPollMs = 100;
constexpr std::string_view kClear = "\x1b[0m\x1b[H\x1b[2J";

std::string sizeText(WindowSize size) { return std::to_string(size.columns) + "×" + std::to_string(size.rows); }

// Columns a UTF-8 text takes: every byte that does not continue a character.
int columnsOf(std::string_view text) {
  // Continuation bytes look like 10xxxxxx; the "×" in a size is two bytes but one column, so
  // size() would count it double.
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The bytes of text up to its column-th character.
std::size_t bytesOfColumns(std::string_view text, int columns) {
  std::size_t at = 0;
  for (int taken = 0; at < text.size(); ++at) {
    if ((text[at] & 0xC0) == 0x80) continue;
    // Stops on the first byte of the character after the last one wanted, so a cut never splits
    // one: "80×25" with 3 columns gives 4 bytes.
    if (taken++ == columns) break;
  }
  return at;
}

// Greedy: as many words a line as fit; a word wider than the window is cut.
std::vector<std::string> wrapped(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && columnsOf(line) + 1 + columnsOf(word) <= width) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    // Needs a width of at least 1: at 0 nothing would be cut off and the loop would not end. In
    // width 4 "frgcat" becomes "frgc", and "at" starts the next line, open to further words.
    while (columnsOf(word) > width) {
      const std::size_t cut = bytesOfColumns(word, width);
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string_view growWhat(WindowSize size) {
  const bool narrow = size.columns < kScreenSize.columns;
  const bool low = size.rows < kScreenSize.rows;
  // Expects a size without room; one that is neither narrow nor low would still get "taller".
  return narrow && low ? "larger" : narrow ? "wider" : "taller";
}

bool isQuitKey(const std::string& key) { return key == "q" || key == "Q" || key == "\x1b" || key == "\x03"; }

}  // namespace

std::string growRequest(WindowSize size) {
  // Rows go before columns. A window of 100×24 asks for 25 rows and 100 columns, so the side that
  // is already large enough does not shrink.
  return "\x1b[8;" + std::to_string(std::max(size.rows, kScreenSize.rows)) + ";" +
         std::to_string(std::max(size.columns, kScreenSize.columns)) + "t";
}

std::string smallWindowPicture(WindowSize size) {
  const std::string message = "frgcat needs " + sizeText(kScreenSize) + "; this window is " + sizeText(size) +
                              ". Make it " + std::string(growWhat(size)) + ", or press Q to quit.";
  // A size of zero counts as one cell, which keeps wrapped() from looping for ever.
  const int width = std::max(size.columns, 1);
  const int height = std::max(size.rows, 1);
  std::vector<std::string> lines = wrapped(message, width);
  // Lines that do not fit are dropped from the end; otherwise the top row below could fall under
  // 1.
  if (static_cast<int>(lines.size()) > height) lines.resize(static_cast<std::size_t>(height));
  std::string picture(kClear);
  // Rows and columns count from 1. At 80×24 the message is one line of 77 columns: row 23 / 2 + 1
  // = 12, column 3 / 2 + 1 = 2.
  const int top = (height - static_cast<int>(lines.size())) / 2 + 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int column = (width - columnsOf(lines[i])) / 2 + 1;
    picture += "\x1b[" + std::to_string(top + static_cast<int>(i)) + ";" + std::to_string(column) + "H" + lines[i];
  }
  return picture;
}

WindowWaitEnd waitForRoom(Terminal& terminal, Clock& clock, const std::function<WindowSize()>& measure,
                          const StopRequest& stop) {
  WindowSize size = measure();
  if (hasRoom(size)) return WindowWaitEnd::Room;
  terminal.write(growRequest(size));
  terminal.write(smallWindowPicture(size));
  KeyDecoder decoder;
  std::vector<std::string> keys;
  for (;;) {
    stop.throwIfRequested();
    const int expiry = decoder.msUntilExpiry(clock.nowMs());
    std::string bytes;
    // A negative expiry means no deadline from the decoder and waits the full 100 ms; an expiry of
    // 30 waits 30, so that expire() runs on time.
    if (terminal.read(bytes, expiry < 0 ? kPollMs : std::min(expiry, kPollMs)))
      decoder.feed(bytes, clock.nowMs(), keys);
    else decoder.expire(clock.nowMs(), keys);
    bool redraw = false;
    for (const std::string& key : keys) {
      if (isQuitKey(key)) {
        terminal.write(kClear);
        return WindowWaitEnd::Quit;
      }
      if (key == "\x1a") {
        terminal.suspend();
        // The window may have changed during the stop, so measure and draw again even if no resize
        // is reported.
        redraw = true;
      }
    }
    // The list outlives the pass: a Ctrl+Z left in it would suspend again.
    keys.clear();
    // takeResize() stands first so that it is called even when redraw is set; a resize noted
    // during the suspension is then used up here and not drawn twice.
    if (!terminal.takeResize() && !redraw) continue;
    size = measure();
    if (hasRoom(size)) return WindowWaitEnd::Room;
    terminal.write(smallWindowPicture(size));
  }
}

std::optional<int> waitUntilTheWindowHasRoom() {
  const std::optional<WindowSize> size = PosixTerminal::windowSize();
  if (!size || hasRoom(*size)) return std::nullopt;
  try {
    // Constructed inside the try so that a failed set-up is caught too; once built, it is
    // destroyed before a handler runs.
    PosixTerminal terminal;
    SteadyClock clock;
    // A size that can no longer be told lets the program run, as at the start.
    const auto measure = [] { return PosixTerminal::windowSize().value_or(kScreenSize); };
    if (waitForRoom(terminal, clock, measure) == WindowWaitEnd::Room) return std::nullopt;
    return 0;
  } catch (const StopRequested& stop) {
    // The shell's convention for a program ended by a signal: 15 gives 143.
    return 128 + stop.signal;
  } catch (const RunTimeError& error) {  // the terminal could not be set up
    std::fprintf(stderr, "frgcat: %s\n", errorLine(error).c_str());
    return 1;
  }
}

}  // namespace frgcat
