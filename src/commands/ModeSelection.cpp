// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/ModeSelection.h"

#include "console/BandLayout.h"
#include "console/Text.h"
#include "receiver/LinkGuard.h"

namespace frgcat {

namespace {
// The mode keys of the dialogue and the settings they choose.
struct ModeChoice {
  char key;
  ModeSetting setting;
};
constexpr ModeChoice kModeChoices[] = {
    {'4', {Mode::Lsb, Filter::Wide}},   // LSB
    {'5', {Mode::Usb, Filter::Wide}},   // USB
    {'6', {Mode::Cw, Filter::Wide}},    // CW
    {'1', {Mode::Am, Filter::Wide}},    // AM wide
    {'2', {Mode::Am, Filter::Narrow}},  // AM narrow
};
}  // namespace

void selectMode(Console& console, Receiver& receiver) {
  withLink(receiver, LinkHold::Afresh, [&] {
    console.locate(band::kFirstRow, band::kModeChoicesColumn);
    console.printLine(centreText("4 LSB  5] USB, 6] CW, 1] Am wide, 2] Am narrow", 40));
    const std::string key = upperCase(console.waitKey());
    for (const ModeChoice& choice : kModeChoices)
      if (key.size() == 1 && key[0] == choice.key) receiver.setMode(choice.setting);
  });
  console.clearWindow();
}

}  // namespace frgcat
