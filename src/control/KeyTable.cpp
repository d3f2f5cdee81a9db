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
// Binds each command key to the function it runs, the step the main cycle takes next and its
// wording in the menu and help. The polling loop passes upper-cased key text to findKey, runs the
// entry's command if it has one, then follows its After value. The menu and help texts are built
// from the same constant table, so a changed entry shows in both.
void showInterface(Console& console, Receiver&) { showInterfacePages(console); }

// The size must match the entries: one too few would leave a blank entry whose empty key matches
// empty key text and means Restart. A null command with Redraw makes the main cycle repaint the
// whole terminal first, as "6" does.
constexpr std::array<KeyEntry, 14> kKeys{{
    {.key = "1",
     .command = selectVfo,
     .then = After::Restart,
     .menuRow = 5,
     .label = "VFO operation",
     .help = "VFO operation"},
    {.key = "2",
     .command = selectVfo,
     .then = After::Restart,
     .menuRow = 6,
     .label = "Channel / VFO",
     .help = "channel / VFO (as 1)"},
    {.key = "3",
     .command = storeVfoToMemory,
     .then = After::Restart,
     .menuRow = 7,
     .label = "VFO to Memory",
     .help = "VFO to memory"},
    {.key = "4",
     .command = fineTune,
     .then = After::Restart,
     .menuRow = 8,
     .label = "Fine tuning",
     .help = "fine tuning (6, 4)"},
    {.key = "5",
     .command = selectMode,
     .then = After::Redraw,
     .menuRow = 9,
     .label = "Mode",
     .help = "mode (4 LSB, 5 USB, 6 CW, 1 AM wide, 2 AM narrow)"},
    {.key = "6", .command = nullptr, .then = After::Redraw, .menuRow = 10, .label = "", .help = "redraw"},
    {.key = "7", .command = lockDial, .then = After::Redraw, .menuRow = 11, .label = "Lock", .help = "lock"},
    {.key = "8", .command = unlockDial, .then = After::PollAgain, .menuRow = 12, .label = "Unlock", .help = "unlock"},
    {.key = "0",
     .command = nullptr,
     .then = After::Restart,
     .menuRow = 13,
     .label = "Update all info",
     .help = "update all info"},
    {.key = "-",
     .command = stepMegahertz,
     .then = After::Restart,
     .menuRow = 4,
     .label = "Fast up/down (1MHz)",
     .help = "fast up/down 1 MHz (8, 2)"},
    {.key = "*",
     .command = recallChannel,
     .then = After::Restart,
     .menuRow = 3,
     .label = "Recall channel",
     .help = "recall channels (0 ends)"},
    {.key = "/",
     .command = enterFrequency,
     .then = After::Restart,
     .menuRow = 2,
     .label = "Input Frequency",
     .help = "input frequency (kHz)"},
    {.key = "I",
     .command = showInterface,
     .then = After::Redraw,
     .menuRow = 15,
     .label = "Make interface",
     .help = "make interface"},
    {.key = "Q", .command = nullptr, .then = After::Quit, .menuRow = 16, .label = "Quit", .help = "quit"},
}};

constexpr std::size_t kBracketColumn = 24;  // from 0: the dashes run up to the blank before "["
}  // namespace

std::span<const KeyEntry> keyTable() { return kKeys; }

// Letters match only in upper case, so callers fold the text first. Empty or longer text finds
// nothing, and the polling loop then polls again.
const KeyEntry* findKey(std::string_view keyText) {
  for (const KeyEntry& entry : kKeys)
    if (entry.key == keyText) return &entry;
  return nullptr;
}

std::string menuKeyField(const KeyEntry& entry) {
  std::string field = " ";
  if (!entry.label.empty()) field.append(entry.label).append(" ");
  // The max keeps resize from cutting a long label. "Mode" gives 6 characters with its blanks,
  // then 17 dashes up to 23, so "[" lands at index 24.
  field.resize(std::max(field.size(), kBracketColumn - 1), '-');
  field.append(" [").append(entry.key).append("]");
  return field;
}

std::string keyHelpLines() {
  // Pointers are sorted because the table is constant and keeps its own order.
  std::array<const KeyEntry*, kKeys.size()> byRow{};
  std::ranges::transform(kKeys, byRow.begin(), [](const KeyEntry& entry) { return &entry; });
  // Menu rows are distinct, so the order is fixed: "/" on row 2 comes first, "Q" on row 16 last.
  std::ranges::sort(byRow, {}, &KeyEntry::menuRow);
  std::string lines;
  for (const KeyEntry* entry : byRow)
    lines.append("  ").append(entry->key).append("  ").append(entry->help).append("\n");
  return lines;
}

}  // namespace frgcat
