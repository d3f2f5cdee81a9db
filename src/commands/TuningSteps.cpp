// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/TuningSteps.h"

#include "console/BandLayout.h"
#include "console/Text.h"
#include "receiver/LinkGuard.h"

namespace frgcat {

namespace {

// Runs two single-key dialogues that make one tuning step per key. Each command shows its help
// line and gives stepUntilQuit a key table and an action; the loop looks up each key and passes
// the direction found to the action. The link is held until the loop ends, so successive steps
// share it.
struct StepKey {
  std::string_view key;
  Direction direction;
};

// A table cannot use 5, because stepUntilQuit takes it as the end before looking anything up.
constexpr StepKey kMegahertzKeys[] = {{"8", Direction::Up}, {"2", Direction::Down}};
constexpr StepKey kFineKeys[] = {{"6", Direction::Up}, {"4", Direction::Down}};

// Steps for each step key until 5; every other key is ignored.
template <std::size_t N, typename Step>
void stepUntilQuit(Console& console, const StepKey (&keys)[N], Step step) {
  for (;;) {
    // Keys typed ahead count: 6, 6, 4, 5 in fineTune makes two steps up, one down, then ends.
    const std::string key = upperCase(console.waitKey());
    if (key == "5") break;
    for (const StepKey& entry : keys)
      if (key == entry.key) step(entry.direction);
  }
}

}  // namespace

void stepMegahertz(Console& console, Receiver& receiver) {
  withLink(receiver, LinkHold::Afresh, [&] {
    console.locate(band::kFirstRow, band::kStepKeysColumn);
    console.printLine("Up=8  Down=2  5=Quit");
    stepUntilQuit(console, kMegahertzKeys, [&](Direction d) { receiver.stepMegahertz(d); });
  });
}

void fineTune(Console& console, Receiver& receiver) {
  withLink(receiver, LinkHold::Afresh, [&] {
    console.clearWindow();
    console.printLine(centreText("6=Up 4=Down  5=Quit", 80));
    stepUntilQuit(console, kFineKeys, [&](Direction d) { receiver.fineStep(d); });
  });
}

}  // namespace frgcat
