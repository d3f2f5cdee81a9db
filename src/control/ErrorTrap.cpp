#include "control/ErrorTrap.h"

#include <string>

#include "console/PromptedInput.h"

namespace frgcat {

void handleRunTimeError(Program& program, int number) {
  Console& console = program.console;
  console.printLine();
  console.printNumber(number);
  (void)inputNumber(console, "");  // the acknowledgement itself is not used
}

bool ErrorTrap::handle(Program& program, const RunTimeError& error) {
  if (state_ != State::Armed) return false;
  state_ = State::Active;
  // The link has traced its own errors with their detail; this marks what the operator saw.
  program.trace.event("trap: " + errorLine(error));
  handleRunTimeError(program, error.number());
  return true;
}

}  // namespace frgcat
