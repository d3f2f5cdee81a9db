// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/KeyTable.h"

#include <algorithm>
#include <array>

#include "commands/FrequencyEntry.h"
#include "commands/MemoryChannels.h"
#include "commands/ModeSelection.h"
#include "commands/TuningSteps.h"
#include "commands/VfoAndLock.h"
#include "info/InterfacePages.h"

namespace frgcat {

namespace {
// Keeps the keys in one table, from which the polling loop looks up commands and both the menu and
// the help text are made, so a change to an entry reaches all three. The table's own order serves
// the lookup, while the row number in each entry sets its place on the screen and in the help.
void showInterface(Console& console, Receiver&) { showInterfacePages(console); }

// Each menuRow must be a distinct row from 1 to 20: mainMenuLines() puts the key's field in that
// row and throws outside the range.
constexpr std::array<KeyEntry, 14> kKeys{{
    {"1", selectVfo, After::Restart, 5, "VFO operation", "VFO operation"},
    {"2", selectVfo, After::Restart, 6, "Channel / VFO", "channel / VFO (as 1)"},
    {"3", storeVfoToMemory, After::Restart, 7, "VFO to Memory", "VFO to memory"},
    {"4", fineTune, After::Restart, 8, "Fine tuning", "fine tuning (6, 4)"},
    {"5", selectMode, After::Redraw, 9, "Mode", "mode (4 LSB, 5 USB, 6 CW, 1 AM wide, 2 AM narrow)"},
    {"6", nullptr, After::Redraw, 10, "", "redraw"},
    {"7", lockDial, After::Redraw, 11, "Lock", "lock"},
    {"8", unlockDial, After::PollAgain, 12, "Unlock", "unlock"},
    {"0", nullptr, After::Restart, 13, "Update all info", "update all info"},
    {"-", stepMegahertz, After::Restart, 4, "Fast up/down (1MHz)", "fast up/down 1 MHz (8, 2)"},
    {"*", recallChannel, After::Restart, 3, "Recall channel", "recall channels (0 ends)"},
    {"/", enterFrequency, After::Restart, 2, "Input Frequency", "input frequency (kHz)"},
    {"I", showInterface, After::Redraw, 15, "Make interface", "make interface"},
    {"Q", nullptr, After::Quit, 16, "Quit", "quit"},
}};

constexpr std::size_t kBracketColumn = 24;  // from 0: the dashes run up to the blank before "["
}  // namespace

std::span<const KeyEntry> keyTable() { return kKeys; }

const KeyEntry* findKey(std::string_view keyText) {
  // Whole texts are compared, so an empty text or a longer key sequence matches nothing.
  for (const KeyEntry& entry : kKeys)
    if (entry.key == keyText) return &entry;
  return nullptr;
}

std::string menuKeyField(const KeyEntry& entry) {
  std::string field = " ";
  if (!entry.label.empty()) field.append(entry.label).append(" ");
  // " Mode " is 6 long and gets 17 dashes to reach 23; " [5]" then ends at column 27. The max
  // keeps a longer label from being cut.
  field.resize(std::max(field.size(), kBracketColumn - 1), '-');
  field.append(" [").append(entry.key).append("]");
  return field;
}

std::string keyHelpLines() {
  // Pointers are sorted, not entries, so the table keeps its lookup order; "/" in row 2 comes
  // first and "Q" in row 16 last.
  std::array<const KeyEntry*, kKeys.size()> byRow{};
  std::ranges::transform(kKeys, byRow.begin(), [](const KeyEntry& entry) { return &entry; });
  std::ranges::sort(byRow, {}, &KeyEntry::menuRow);
  std::string lines;
  for (const KeyEntry* entry : byRow)
    lines.append("  ").append(entry->key).append("  ").append(entry->help).append("\n");
  return lines;
}

}  // namespace frgcat
