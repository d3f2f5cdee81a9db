// SPDX-License-Identifier: GPL-3.0-or-later
// A key script through the line editor, and the lines it leaves (and the raw
// input itself, control characters and all) through the number and text
// parsers.
//
// Input: a script of keys. A byte 0 and the byte after it are one key
// without a character (code 0 and that scan code); any other byte is the key
// of that character. The whole input is also parsed as one line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "console/InputParsing.h"
#include "console/LineEditor.h"

namespace {

using frgcat::LineEditor;
using frgcat::NumberParse;
using frgcat::ParseStatus;
using frgcat::TextParse;
using frgcat::fuzz::FuzzInput;
using Action = LineEditor::Action;

std::string_view withoutLeadingBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

void checkNumber(std::string_view line) {
  const NumberParse parsed = frgcat::parseNumber(line);
  if (parsed.status != ParseStatus::Accepted) {
    FUZZ_CHECK(parsed.value == 0.0F);
    return;
  }
  FUZZ_CHECK(std::isfinite(parsed.value));
  const std::string_view number = withoutLeadingBlanks(line);
  if (number.empty()) FUZZ_CHECK(parsed.value == 0.0F);
  else if (number.front() == '&') FUZZ_CHECK(parsed.value >= 0.0F);  // hex and octal have no sign
  else if (number.front() == '-') FUZZ_CHECK(!(parsed.value > 0.0F));
}

void checkText(std::string_view line) {
  const TextParse parsed = frgcat::parseText(line);
  if (!parsed.accepted) {
    FUZZ_CHECK(parsed.text.empty());
    return;
  }
  FUZZ_CHECK(line.find(parsed.text) != std::string_view::npos);
  const std::string_view rest = withoutLeadingBlanks(line);
  if (!rest.empty() && rest.front() == '"') {
    FUZZ_CHECK(parsed.text.find('"') == std::string::npos);
  } else {
    FUZZ_CHECK(parsed.text.find(',') == std::string::npos);
    FUZZ_CHECK(parsed.text.empty() || (parsed.text.front() != ' ' && parsed.text.back() != ' '));
  }
}

// The keys that switch insert mode off, named by what the PC's keyboard
// gives for them rather than through the editor's own tables: the arrows,
// Home, End, the word moves, Ctrl+End, Esc and Ctrl+J, and the control
// characters that do the same.
bool endsInsertMode(std::string_view key) {
  if (key.size() == 2 && key[0] == '\0') {
    switch (static_cast<unsigned char>(key[1])) {
      case 71:   // Home
      case 75:   // Left
      case 77:   // Right
      case 79:   // End
      case 115:  // Ctrl+Left
      case 116:  // Ctrl+Right
      case 117:  // Ctrl+End
        return true;
      default: return false;
    }
  }
  switch (static_cast<unsigned char>(key[0])) {
    case 2:   // Ctrl+B, a word left
    case 5:   // Ctrl+E, as Ctrl+End
    case 6:   // Ctrl+F, a word right
    case 10:  // Ctrl+J
    case 11:  // Ctrl+K, as Home
    case 14:  // Ctrl+N, as End
    case 21:  // Ctrl+U, as Esc
    case 27:  // Esc
    case 28:  // Ctrl+\, as Right
    case 29:  // Ctrl+], as Left
      return true;
    default: return false;
  }
}

// Insert and Ctrl+R switch it over.
bool togglesInsertMode(std::string_view key) {
  if (key.size() == 2 && key[0] == '\0') return static_cast<unsigned char>(key[1]) == 82;
  return key[0] == 18;
}

void checkPress(LineEditor& editor, std::string_view key) {
  const std::string before = editor.line();
  const int positionBefore = editor.position();
  const bool insertBefore = editor.insertMode();
  const LineEditor::Outcome outcome = editor.press(key);
  const std::string& after = editor.line();
  const int length = static_cast<int>(after.size());

  FUZZ_CHECK(length <= LineEditor::kMaxLength);
  FUZZ_CHECK(editor.position() >= 0 && editor.position() <= length);
  // What is drawn again starts at or before the first changed character.
  if (after != before) {
    FUZZ_CHECK(outcome.changedFrom >= 0);
    const auto unchanged = static_cast<std::size_t>(outcome.changedFrom);
    FUZZ_CHECK(after.compare(0, unchanged, before, 0, unchanged) == 0);
  }
  FUZZ_CHECK(outcome.changedFrom <= std::max(length, static_cast<int>(before.size())));

  const Action action = LineEditor::actionOf(key);
  // Every other key leaves insert mode as it was: characters, Backspace,
  // Delete, Tab, the keys that beep and those ignored.
  if (endsInsertMode(key)) FUZZ_CHECK(!editor.insertMode());
  else if (togglesInsertMode(key)) FUZZ_CHECK(editor.insertMode() != insertBefore);
  else FUZZ_CHECK(editor.insertMode() == insertBefore);
  if (action == Action::Character) {
    if (outcome.beep) {
      // Refused: the line was full, and nothing moved.
      FUZZ_CHECK(static_cast<int>(before.size()) == LineEditor::kMaxLength);
      FUZZ_CHECK(after == before && editor.position() == positionBefore);
    } else {
      FUZZ_CHECK(editor.position() == positionBefore + 1);
      FUZZ_CHECK(after[static_cast<std::size_t>(positionBefore)] == key[0]);
    }
  }
  if (action == Action::Home) FUZZ_CHECK(editor.position() == 0);
  if (action == Action::End) FUZZ_CHECK(editor.position() == length);
  if (action == Action::Erase) FUZZ_CHECK(after.empty());
  FUZZ_CHECK(outcome.done == (action == Action::Enter));
  FUZZ_CHECK(outcome.breakOff == (action == Action::BreakOff));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  checkNumber(raw);
  checkText(raw);

  FuzzInput in(data, size);
  LineEditor editor;
  while (!in.empty()) {
    std::string key(1, static_cast<char>(in.byte()));
    if (key[0] == '\0') key += static_cast<char>(in.byte());
    checkPress(editor, key);
    // Each Enter hands a line to both parsers, as a prompted input would.
    if (LineEditor::actionOf(key) == Action::Enter) {
      checkNumber(editor.line());
      checkText(editor.line());
    }
  }
  checkNumber(editor.line());
  checkText(editor.line());
  return 0;
}
