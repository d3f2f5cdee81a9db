// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operator's console: the screen model with its operations, the
// keyboard buffer and the cursor, drawn on a Terminal.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/CursorShape.h"
#include "console/KeyDecoder.h"
#include "console/Renderer.h"
#include "console/Screen.h"
#include "console/Terminal.h"
#include "core/Clock.h"
#include "core/StopRequest.h"
#include "core/WaitSet.h"
#include "core/WaitSource.h"

namespace frgcat {

class Console {
 public:
  // Every wait ends early with StopRequested once stop asks for it.
  Console(Terminal& terminal, Clock& clock, const StopRequest& stop = processStopRequest());

  // The screen operations, as on Screen (error 5 where Screen raises it).
  void setColours(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                  std::optional<int> border = std::nullopt) {
    screen_.setColours(foreground, background, border);
  }
  void setPrintWindow(int topRow, int bottomRow) { screen_.setPrintWindow(topRow, bottomRow); }
  void resetPrintWindow() { screen_.resetPrintWindow(); }
  void clearWindow() { screen_.clearWindow(); }
  void locate(int row, int column) { screen_.locate(row, column); }
  void printText(std::string_view text) { screen_.printText(text); }
  void printLine(std::string_view text = {}) { screen_.printLine(text); }
  void printNumber(int value) { screen_.printNumber(value); }
  void printUsing(std::string_view picture, float value) { screen_.printUsing(picture, value); }

  // Sounds the bell; screen and cursor unchanged.
  void beep();
  // The oldest waiting key text, or the empty text. Draws what changed first.
  // Never blocks: with nothing waiting it may wait up to 100 ms on the
  // terminal, less when a key or a signal comes.
  std::string pollKey();
  // As pollKey, for a menu whose keys each start a command: all the input
  // waiting is taken at once, and of a key typed over and over (held down,
  // pasted) at most typeAhead in a row are kept, the rest refused with one
  // bell a burst, so a repeated key cannot queue up minutes of work. Other
  // keys typed ahead (the answers to the questions a command asks) are kept.
  std::string pollCommandKey(std::size_t typeAhead);
  // Waits for a key that came back with nothing; a key after a change of this
  // count did not come in the same burst as the key before it.
  std::uint64_t quietWaits() const { return quietWaits_; }
  // Waits for the next key without spinning; draws first.
  std::string waitKey();
  // Takes what the terminal holds without waiting and without serving the
  // sources; true, with that key taken out and the others kept, when key is
  // among the waiting keys. For waits that are not for a key (the receiver's
  // answer) and must still see the operator's Ctrl+C.
  bool takeWaitingKey(std::string_view key);
  // Empties the keyboard buffer, the terminal's pending input included.
  void discardKeys();

  // The cursor is hidden except while a line input waits.
  void setCursorShape(CursorShape shape);
  CursorShape cursorShape() const { return cursorShape_; }

  // Draws what changed since the last flush, in one write.
  void flush();
  // The next flush clears the whole terminal and repaints every cell, as
  // after a resize: whatever else wrote onto the terminal is gone.
  void repaintAll() { repaintAll_ = true; }
  // The end of the program: draws, puts the terminal's cursor at the
  // console's cursor and shows it in the terminal's own shape.
  void finish();

  // A source served by every wait for a key from now on, after those added
  // before it; it must outlive the console or be removed.
  void addWaitSource(WaitSource& source);
  void removeWaitSource(WaitSource& source);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Clock& clock() { return clock_; }

 private:
  // How long a poll may wait: up to 100 ms, less when a lone Esc expires sooner.
  int pollWaitMs() const;
  // With drain, everything the terminal has waiting, not one read's worth.
  // Into the keyboard buffer, Ctrl+Z excepted: it suspends the program.
  void queueKeys(std::vector<std::string>& keys);
  // The oldest waiting key after at most one wait; drain: all the terminal
  // holds is read at once.
  std::string nextKey(bool drain);
  void collectInput(int timeoutMs, bool drain);
  // The terminal and the sources in one wait; the sources are served when no key came.
  bool readServingSources(std::string& bytes, int timeoutMs);

  Terminal& terminal_;
  Clock& clock_;
  const StopRequest& stop_;
  Screen screen_;
  Renderer renderer_;
  KeyDecoder decoder_;
  std::deque<std::string> keys_;
  std::string pendingOutput_;  // bells, ahead of the next drawing
  CursorShape cursorShape_ = CursorShape::Hidden;
  WaitSet waits_;  // the sources every wait for a key serves
  std::uint64_t quietWaits_ = 0;
  std::uint64_t refusedAt_ = UINT64_MAX;  // quietWaits_ when repeated keys were last refused
  bool repaintAll_ = true;                // the first drawing clears what the terminal showed before
};

}  // namespace frgcat
