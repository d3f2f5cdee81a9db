#include "commands/MemoryChannels.h"

#include "console/PromptedInput.h"
#include "link/CatFrame.h"

namespace frgcat {

namespace {
// The receiver has channels 1 to 52; higher ones are still sent, with a warning bell.
constexpr float kHighestChannel = 52.0f;
}  // namespace

void storeVfoToMemory(Program& program) {
  Console& console = program.console;
  console.clearWindow();
  console.locate(22, 30);
  const float channel = inputNumber(console, "Channel");
  program.link.closeLink();
  program.link.openLink();
  sendFrame(program.link, frames::vfoToMemory(channelByte(channel)));
  program.link.closeLink();
}

void recallChannel(Program& program) {
  Console& console = program.console;
  program.link.closeLink();
  program.link.openLink();
  for (;;) {
    console.clearWindow();
    console.locate(22, 22);
    const float channel = inputNumber(console, "Channel? (ENTER for main menu)");
    if (channel > kHighestChannel) console.beep();
    sendFrame(program.link, frames::recallMemoryChannel(channelByte(channel)));
    if (channel == 0.0f) break;
  }
  program.link.closeLink();
}

}  // namespace frgcat
