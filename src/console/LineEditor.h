// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editing of one typed line: keys in; the line, the edit position, insert
// mode and what to redraw out. Pure: no I/O.
#include <string>
#include <string_view>

namespace frgcat {

class LineEditor {
 public:
  static constexpr int kMaxLength = 255;

  struct Outcome {
    bool beep = false;
    bool done = false;      // Enter: the line is complete
    bool breakOff = false;  // Ctrl+C: the program is to end
    int changedFrom = -1;   // first position of the line to draw again; -1 if the text is unchanged
  };

  // What a key does to the line.
  enum class Action {
    Character,
    Enter,
    BreakOff,
    Beep,
    Backspace,
    Delete,
    Left,
    Right,
    Home,
    End,
    WordLeft,
    WordRight,
    DeleteToEnd,
    Erase,
    Tab,
    ToggleInsert,
    InsertOff,
    Ignore,
  };

  // The action of one key text as Console::pollKey gives it; an unknown key is Ignore.
  static Action actionOf(std::string_view key);

  // One key text as Console::pollKey gives it. Raises nothing. A refused key
  // (the line full) leaves the line and the position as they were and beeps.
  Outcome press(std::string_view key);

  const std::string& line() const { return line_; }
  int position() const { return position_; }
  bool insertMode() const { return insert_; }

 private:
  void apply(Action action, std::string_view key, Outcome& outcome);
  // False, with nothing changed, when the character would make the line too long.
  bool typeCharacter(char character, Outcome& outcome);
  void erase(int from, int count, Outcome& outcome);
  static void markChanged(int from, Outcome& outcome);

  std::string line_;
  int position_ = 0;
  bool insert_ = false;
};

}  // namespace frgcat
