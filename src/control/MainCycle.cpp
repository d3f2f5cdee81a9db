#include "control/MainCycle.h"

#include "control/ErrorTrap.h"
#include "control/KeyTable.h"
#include "control/MainScreen.h"

namespace frgcat {

namespace {

// Every value of the pass back to its start; the screen is left as it is.
void resetProgramState(Program& program, ErrorTrap& trap) {
  program.link.closeLink();
  program.status = {};
  trap.disarm();
}

void showWait(Console& console) {
  console.setColours(14, 1, 1);
  console.clearWindow();
  console.setPrintWindow(22, 24);
  console.setColours(0, 3, 1);
  console.clearWindow();
  console.printLine("Wait...");
  console.flush();  // the status read can take seconds: show why
}

// Polls until a key of the table comes; runs it. Returns where to go next.
After pollAndRun(Program& program) {
  for (;;) {
    const KeyEntry* entry = findKey(upperCase(program.console.pollKey()));
    if (entry == nullptr) continue;  // pollKey itself waits briefly on the terminal
    if (entry->command != nullptr) entry->command(program.console, program.receiver);
    if (entry->then == After::Redraw) {
      drawMainScreen(program);
      continue;
    }
    if (entry->then == After::PollAgain) continue;
    return entry->then;
  }
}

}  // namespace

void quitScreen(Program& program) {
  program.console.setColours(7, 0);
  program.console.clearWindow();
}

void runMainCycle(Program& program) {
  ErrorTrap trap;
  for (;;) {
    resetProgramState(program, trap);
    trap.arm();
    try {
      showWait(program.console);
      program.status = program.receiver.readStatusBlock();
      drawMainScreen(program);
      if (pollAndRun(program) == After::Quit) {
        quitScreen(program);
        return;
      }
    } catch (const RunTimeError& error) {
      if (!trap.handle(program, error)) throw;
    }
  }
}

}  // namespace frgcat
