// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/LineEditor.h"

#include <algorithm>
#include <array>

namespace frgcat {

namespace {

using Action = LineEditor::Action;

// A range of codes (control characters, or scan codes after the 0) and what they do.
struct KeyRow {
  // Both ends are inclusive, so a single key has first equal to last.
  int first;
  int last;
  Action action;
};

// Control characters typed with Ctrl. Those not named here (Ctrl+A, Ctrl+T
// and the like) are ignored: taking them into the line would put characters
// on the screen that the operator cannot see.
constexpr std::array<KeyRow, 17> kControlKeys{{
    {.first = 2, .last = 2, .action = Action::WordLeft},
    {.first = 3, .last = 3, .action = Action::BreakOff},
    {.first = 5, .last = 5, .action = Action::DeleteToEnd},
    {.first = 6, .last = 6, .action = Action::WordRight},
    {.first = 7, .last = 7, .action = Action::Beep},
    {.first = 8, .last = 8, .action = Action::Backspace},
    {.first = 9, .last = 9, .action = Action::Tab},
    {.first = 10, .last = 10, .action = Action::InsertOff},
    {.first = 11, .last = 11, .action = Action::Home},
    {.first = 12, .last = 12, .action = Action::Beep},
    {.first = 13, .last = 13, .action = Action::Enter},
    {.first = 14, .last = 14, .action = Action::End},
    {.first = 18, .last = 18, .action = Action::ToggleInsert},
    {.first = 21, .last = 21, .action = Action::Erase},
    {.first = 27, .last = 27, .action = Action::Erase},
    {.first = 28, .last = 28, .action = Action::Right},
    {.first = 29, .last = 29, .action = Action::Left},
}};

// Keys without a character, by PC scan code. The rest (function keys, Page
// Up, Page Down, ...) are ignored without a beep.
constexpr std::array<KeyRow, 16> kScanKeys{{
    {.first = 16, .last = 25, .action = Action::Beep},  // Alt+Q .. Alt+P
    {.first = 30, .last = 38, .action = Action::Beep},  // Alt+A .. Alt+L
    {.first = 44, .last = 50, .action = Action::Beep},  // Alt+Z .. Alt+M
    {.first = 71, .last = 71, .action = Action::Home},
    {.first = 72, .last = 72, .action = Action::Beep},  // Up
    {.first = 75, .last = 75, .action = Action::Left},
    {.first = 77, .last = 77, .action = Action::Right},
    {.first = 79, .last = 79, .action = Action::End},
    {.first = 80, .last = 80, .action = Action::Beep},  // Down
    {.first = 82, .last = 82, .action = Action::ToggleInsert},
    {.first = 83, .last = 83, .action = Action::Delete},
    {.first = 115, .last = 115, .action = Action::WordLeft},
    {.first = 116, .last = 116, .action = Action::WordRight},
    {.first = 117, .last = 117, .action = Action::DeleteToEnd},
    {.first = 118, .last = 118, .action = Action::Beep},  // Ctrl+Page Down
    {.first = 119, .last = 119, .action = Action::Beep},  // Ctrl+Home
}};

// Scans from the top and takes the first row whose range holds the code. Scan code 20 falls in 16
// to 25 and gives Beep; 59 is in no row and gives Ignore.
template <std::size_t N>
Action lookUp(const std::array<KeyRow, N>& table, int code) {
  for (const auto& row : table)
    if (code >= row.first && code <= row.last) return row.action;
  return Action::Ignore;
}

// The keys that move the edit position, and the erasing keys, end insert mode.
bool endsInsertMode(Action action) {
  // ToggleInsert must stay out of this list: press() clears the flag after apply(), so insert mode
  // could never be switched on. Typing, Tab, Backspace and Delete leave the mode as it is.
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

// ASCII letters and digits only; codes from 128 up and punctuation separate words.
bool isWordCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Positions count from 0 and are never negative where this is asked.
bool isWordCharacterAt(const std::string& line, int position) {
  // The position must also be below the line's length; the word loops test their bound first for
  // that reason.
  return isWordCharacter(line[static_cast<std::size_t>(position)]);
}

}  // namespace

LineEditor::Action LineEditor::actionOf(std::string_view key) {
  if (key.size() == 1) {
    // Unsigned, or codes 128 to 255 could turn negative and miss the test for characters below.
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
  // Goes by the action and not its effect: Left at position 0 moves nothing but still ends insert
  // mode.
  if (endsInsertMode(action)) insert_ = false;
  return outcome;
}

// Keeps position_ between 0 and the line's length in each case. The length is taken before the key
// acts, so it is out of date once a case has changed the line.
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
        // Steps back first, so that position_ is the index of the character to remove: "ABC" at 2
        // goes to 1, loses the B and is redrawn from 1.
        --position_;
        erase(position_, 1, outcome);
      } else if (length > 0) {
        erase(0, 1, outcome);  // at the start it takes the character under the cursor
      }
      break;
    case Action::Delete:
      // At the end of the line there is nothing to remove, and the key passes without a beep.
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
    // Back over separators, then over the word before them: in "AB  CD" position 4 goes to 2, then
    // to 0.
    case Action::WordLeft:
      while (position_ > 0 && !isWordCharacterAt(line_, position_ - 1)) --position_;
      while (position_ > 0 && isWordCharacterAt(line_, position_ - 1)) --position_;
      break;
    // Over the rest of the word, then the separators: in "AB  CD" position 0 goes to 2, then to 4.
    // With no further word it stops at the line's end.
    case Action::WordRight:
      while (position_ < length && isWordCharacterAt(line_, position_)) ++position_;
      while (position_ < length && !isWordCharacterAt(line_, position_)) ++position_;
      break;
    case Action::DeleteToEnd: erase(position_, length - position_, outcome); break;
    case Action::Erase:
      erase(0, length, outcome);
      // erase() does not move position_, which would otherwise point past the emptied line.
      position_ = 0;
      break;
    case Action::Tab:
      // Blanks up to the next multiple of 8: 3 from position 5, a full 8 from position 8. The
      // count is fixed before typeCharacter() moves position_. With insert mode off, the blanks
      // replace the characters they pass over.
      for (int blanks = 8 - position_ % 8; blanks > 0; --blanks) {
        if (!typeCharacter(' ', outcome)) {
          outcome.beep = true;
          break;
        }
      }
      break;
    case Action::ToggleInsert: insert_ = !insert_; break;
    // Nothing to do here for InsertOff: press() clears the flag through endsInsertMode().
    case Action::InsertOff:
    case Action::Ignore: break;
  }
}

bool LineEditor::typeCharacter(char character, Outcome& outcome) {
  const int length = static_cast<int>(line_.size());
  // At the end a character is appended in either mode. Overwriting keeps the length, so a full
  // line of 255 can still be typed over.
  if (insert_ || position_ == length) {
    if (length >= kMaxLength) return false;
    line_.insert(line_.begin() + position_, character);
  } else {
    line_[static_cast<std::size_t>(position_)] = character;
  }
  // Marked before the step forward, so that the redraw includes the new character.
  markChanged(position_, outcome);
  ++position_;
  return true;
}

// Leaves position_ to the caller. from must not lie beyond the line's end, where
// std::string::erase throws.
void LineEditor::erase(int from, int count, Outcome& outcome) {
  // Keeps changedFrom at -1 when nothing is removed, as for DeleteToEnd at the end of the line.
  if (count <= 0) return;
  line_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
  markChanged(from, outcome);
}

void LineEditor::markChanged(int from, Outcome& outcome) {
  // One key can mark several positions and the lowest is kept: a Tab from 5 marks 5, 6 and 7 and
  // leaves 5. The -1 is tested apart, since std::min would keep it.
  outcome.changedFrom = outcome.changedFrom < 0 ? from : std::min(outcome.changedFrom, from);
}

}  // namespace frgcat
