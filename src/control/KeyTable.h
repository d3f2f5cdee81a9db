#pragma once
// One key, one command, and where the main cycle goes after it.
#include <span>
#include <string_view>

#include "console/Console.h"
#include "receiver/Receiver.h"

namespace frgcat {

enum class After { Restart, Redraw, PollAgain, Quit };

struct KeyEntry {
  std::string_view key;
  void (*command)(Console&, Receiver&);  // nullptr: the key runs no command
  After then;
};

// In the order the polling loop compares them.
std::span<const KeyEntry> keyTable();

// The entry whose key equals the upper-cased key text as a whole, or nullptr.
const KeyEntry* findKey(std::string_view keyText);

}  // namespace frgcat
