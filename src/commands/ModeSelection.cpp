#include "commands/ModeSelection.h"

#include "commands/TuningSteps.h"

namespace frgcat {

namespace {
constexpr ModeChoice kModeChoices[] = {
    {'4', "LSB", {Mode::Lsb, Filter::Wide}},        {'5', "USB", {Mode::Usb, Filter::Wide}},
    {'6', "CW", {Mode::Cw, Filter::Wide}},          {'1', "AM wide", {Mode::Am, Filter::Wide}},
    {'2', "AM narrow", {Mode::Am, Filter::Narrow}},
};
}  // namespace

std::span<const ModeChoice> modeChoices() { return kModeChoices; }

void selectMode(Console& console, Receiver& receiver) {
  receiver.reopen();
  console.locate(22, 20);
  console.printLine(centreText("4 LSB  5] USB, 6] CW, 1] Am wide, 2] Am narrow", 40));
  const std::string key = upperCase(console.waitKey());
  for (const ModeChoice& choice : kModeChoices)
    if (key.size() == 1 && key[0] == choice.key) receiver.setMode(choice.setting);
  receiver.close();
  console.clearWindow();
}

}  // namespace frgcat
