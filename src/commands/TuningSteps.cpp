#include "commands/TuningSteps.h"

#include "link/CatFrame.h"

namespace frgcat {

namespace {

struct StepKey {
  std::string_view key;
  CatFrame frame;
};

// Sends a frame for each step key until 5; every other key is ignored.
template <std::size_t N>
void stepUntilQuit(Program& program, const StepKey (&keys)[N]) {
  for (;;) {
    const std::string key = upperCase(program.console.waitKey());
    if (key == "5") break;
    for (const StepKey& step : keys)
      if (key == step.key) sendFrame(program.link, step.frame);
  }
  program.link.closeLink();
}

constexpr StepKey kMegahertzKeys[] = {{"8", frames::up1MHz}, {"2", frames::down1MHz}};
constexpr StepKey kFineKeys[] = {{"6", frames::fineTuningUp}, {"4", frames::fineTuningDown}};

}  // namespace

std::string centreText(std::string_view text, int width) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) text = {};
  else text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  const int fill = width - static_cast<int>(text.size());
  if (fill <= 0) return std::string(text);
  const int left = fill / 2;
  return std::string(static_cast<std::size_t>(left), ' ') + std::string(text) +
         std::string(static_cast<std::size_t>(fill - left), ' ');
}

void stepMegahertz(Program& program) {
  program.link.closeLink();
  program.link.openLink();
  program.console.locate(22, 28);
  program.console.printLine("Up=8  Down=2  5=Quit");
  stepUntilQuit(program, kMegahertzKeys);
}

void fineTune(Program& program) {
  program.link.closeLink();
  program.link.openLink();
  program.console.clearWindow();
  program.console.printLine(centreText("6=Up 4=Down  5=Quit", 80));
  stepUntilQuit(program, kFineKeys);
}

}  // namespace frgcat
