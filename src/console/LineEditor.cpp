// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/LineEditor.h"

#include <algorithm>
#include <array>

namespace frgcat {

namespace {

using Action = LineEditor::Action;

// A range of codes (control characters, or scan codes after the 0) and what they do.
struct KeyRow {
  int first;
  int last;
  Action action;
};

// Control characters typed with Ctrl. Those not named here (Ctrl+A, Ctrl+T
// and the like) are ignored: taking them into the line would put characters
// on the screen that the operator cannot see.
constexpr std::array<KeyRow, 17> kControlKeys{{
    {2, 2, Action::WordLeft},
    {3, 3, Action::BreakOff},
    {5, 5, Action::DeleteToEnd},
    {6, 6, Action::WordRight},
    {7, 7, Action::Beep},
    {8, 8, Action::Backspace},
    {9, 9, Action::Tab},
    {10, 10, Action::InsertOff},
    {11, 11, Action::Home},
    {12, 12, Action::Beep},
    {13, 13, Action::Enter},
    {14, 14, Action::End},
    {18, 18, Action::ToggleInsert},
    {21, 21, Action::Erase},
    {27, 27, Action::Erase},
    {28, 28, Action::Right},
    {29, 29, Action::Left},
}};

// Keys without a character, by PC scan code. The rest (function keys, Page
// Up, Page Down, ...) are ignored without a beep.
constexpr std::array<KeyRow, 16> kScanKeys{{
    {16, 25, Action::Beep},  // Alt+Q .. Alt+P
    {30, 38, Action::Beep},  // Alt+A .. Alt+L
    {44, 50, Action::Beep},  // Alt+Z .. Alt+M
    {71, 71, Action::Home},
    {72, 72, Action::Beep},  // Up
    {75, 75, Action::Left},
    {77, 77, Action::Right},
    {79, 79, Action::End},
    {80, 80, Action::Beep},  // Down
    {82, 82, Action::ToggleInsert},
    {83, 83, Action::Delete},
    {115, 115, Action::WordLeft},
    {116, 116, Action::WordRight},
    {117, 117, Action::DeleteToEnd},
    {118, 118, Action::Beep},  // Ctrl+Page Down
    {119, 119, Action::Beep},  // Ctrl+Home
}};

template <std::size_t N>
Action lookUp(const std::array<KeyRow, N>& table, int code) {
  for (const auto& row : table)
    if (code >= row.first && code <= row.last) return row.action;
  return Action::Ignore;
}

// The keys that move the edit position, and the erasing keys, end insert mode.
bool endsInsertMode(Action action) {
  switch (action) {
    case Action::Left:
    case Action::Right:
    case Action::Home:
    case Action::End:
    case Action::WordLeft:
    case Action::WordRight:
    case Action::DeleteToEnd:
    case Action::Erase:
    case Action::InsertOff: return true;
    default: return false;
  }
}

bool isWordCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Positions count from 0 and are never negative where this is asked.
bool isWordCharacterAt(const std::string& line, int position) {
  return isWordCharacter(line[static_cast<std::size_t>(position)]);
}

}  // namespace

LineEditor::Action LineEditor::actionOf(std::string_view key) {
  if (key.size() == 1) {
    auto code = static_cast<unsigned char>(key[0]);
    if (code >= 32) return Action::Character;
    return lookUp(kControlKeys, code);
  }
  if (key.size() == 2 && key[0] == '\0') return lookUp(kScanKeys, static_cast<unsigned char>(key[1]));
  return Action::Ignore;
}

LineEditor::Outcome LineEditor::press(std::string_view key) {
  Outcome outcome;
  Action action = actionOf(key);
  apply(action, key, outcome);
  if (endsInsertMode(action)) insert_ = false;
  return outcome;
}

void LineEditor::apply(Action action, std::string_view key, Outcome& outcome) {
  const int length = static_cast<int>(line_.size());
  switch (action) {
    case Action::Character:
      if (!typeCharacter(key[0], outcome)) outcome.beep = true;
      break;
    case Action::Enter: outcome.done = true; break;
    case Action::BreakOff: outcome.breakOff = true; break;
    case Action::Beep: outcome.beep = true; break;
    case Action::Backspace:
      if (position_ > 0) {
        --position_;
        erase(position_, 1, outcome);
      } else if (length > 0) {
        erase(0, 1, outcome);  // at the start it takes the character under the cursor
      }
      break;
    case Action::Delete:
      if (position_ < length) erase(position_, 1, outcome);
      break;
    case Action::Left:
      if (position_ > 0) --position_;
      break;
    case Action::Right:
      if (position_ < length) {
        ++position_;
      } else if (!typeCharacter(' ', outcome)) {
        outcome.beep = true;
      }
      break;
    case Action::Home: position_ = 0; break;
    case Action::End: position_ = length; break;
    case Action::WordLeft:
      while (position_ > 0 && !isWordCharacterAt(line_, position_ - 1)) --position_;
      while (position_ > 0 && isWordCharacterAt(line_, position_ - 1)) --position_;
      break;
    case Action::WordRight:
      while (position_ < length && isWordCharacterAt(line_, position_)) ++position_;
      while (position_ < length && !isWordCharacterAt(line_, position_)) ++position_;
      break;
    case Action::DeleteToEnd: erase(position_, length - position_, outcome); break;
    case Action::Erase:
      erase(0, length, outcome);
      position_ = 0;
      break;
    case Action::Tab:
      for (int blanks = 8 - position_ % 8; blanks > 0; --blanks) {
        if (!typeCharacter(' ', outcome)) {
          outcome.beep = true;
          break;
        }
      }
      break;
    case Action::ToggleInsert: insert_ = !insert_; break;
    case Action::InsertOff:
    case Action::Ignore: break;
  }
}

bool LineEditor::typeCharacter(char character, Outcome& outcome) {
  const int length = static_cast<int>(line_.size());
  if (insert_ || position_ == length) {
    if (length >= kMaxLength) return false;
    line_.insert(line_.begin() + position_, character);
  } else {
    line_[static_cast<std::size_t>(position_)] = character;
  }
  markChanged(position_, outcome);
  ++position_;
  return true;
}

void LineEditor::erase(int from, int count, Outcome& outcome) {
  if (count <= 0) return;
  line_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
  markChanged(from, outcome);
}

void LineEditor::markChanged(int from, Outcome& outcome) {
  outcome.changedFrom = outcome.changedFrom < 0 ? from : std::min(outcome.changedFrom, from);
}

}  // namespace frgcat
