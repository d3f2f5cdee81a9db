#include "commands/ModeSelection.h"

#include "commands/TuningSteps.h"
#include "link/CatFrame.h"

namespace frgcat {

void selectMode(Program& program) {
  Console& console = program.console;
  program.link.closeLink();
  program.link.openLink();
  console.locate(22, 20);
  console.printLine(centreText("4 LSB  5] USB, 6] CW, 1] Am wide, 2] Am narrow", 40));
  const std::string key = upperCase(console.waitKey());
  for (const ModeChoice& choice : kModeChoices)
    if (key.size() == 1 && key[0] == choice.key) sendFrame(program.link, frames::mode(choice.code));
  program.link.closeLink();
  console.clearWindow();
}

}  // namespace frgcat
