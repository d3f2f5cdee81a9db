#include "control/KeyTable.h"

#include <array>

#include "commands/FrequencyEntry.h"
#include "commands/MemoryChannels.h"
#include "commands/ModeSelection.h"
#include "commands/TuningSteps.h"
#include "commands/VfoAndLock.h"
#include "info/InterfacePages.h"

namespace frgcat {

namespace {
void showInterface(Console& console, Receiver&) { showInterfacePages(console); }

constexpr std::array<KeyEntry, 14> kKeys{{
    {"1", selectVfo, After::Restart},
    {"2", selectVfo, After::Restart},
    {"3", storeVfoToMemory, After::Restart},
    {"4", fineTune, After::Restart},
    {"5", selectMode, After::Redraw},
    {"6", nullptr, After::Redraw},
    {"7", lockDial, After::Redraw},
    {"8", unlockDial, After::PollAgain},
    {"0", nullptr, After::Restart},
    {"-", stepMegahertz, After::Restart},
    {"*", recallChannel, After::Restart},
    {"/", enterFrequency, After::Restart},
    {"I", showInterface, After::Redraw},
    {"Q", nullptr, After::Quit},
}};
}  // namespace

std::span<const KeyEntry> keyTable() { return kKeys; }

const KeyEntry* findKey(std::string_view keyText) {
  for (const KeyEntry& entry : kKeys)
    if (entry.key == keyText) return &entry;
  return nullptr;
}

}  // namespace frgcat
