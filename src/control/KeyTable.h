// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One key, one command, where the main cycle goes after it, and what the
// main screen's menu and --help say of it.
#include <span>
#include <string>
#include <string_view>

#include "console/Console.h"
#include "receiver/Receiver.h"

namespace frgcat {

enum class After { Restart, Redraw, PollAgain, Quit };

struct KeyEntry {
  std::string_view key;
  void (*command)(Console&, Receiver&);  // nullptr: the key runs no command
  After then;
  int menuRow;             // the main screen's row of the key's menu line
  std::string_view label;  // the menu line's name before the dashes; empty: dashes only
  std::string_view help;   // what --help says the key does
};

// In the order the polling loop compares them.
std::span<const KeyEntry> keyTable();

// The entry whose key equals the upper-cased key text as a whole, or nullptr.
const KeyEntry* findKey(std::string_view keyText);

// The key's part of its menu line, columns 1 to 27: " Mode ------ [5]".
std::string menuKeyField(const KeyEntry& entry);

// The keys' lines of --help, one a key in the menu's order, each ending in a
// line end: "  5  mode (...)".
std::string keyHelpLines();

}  // namespace frgcat
