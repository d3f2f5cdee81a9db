// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/ErrorTrap.h"

#include <string>

#include "console/PromptedInput.h"

namespace frgcat {

namespace {
// The picture of the trap in the current window and colours, then the wait
// for ENTER; nothing closed.
void showNumberAndWaitForEnter(Console& console, int number) {
  console.printLine();
  console.printNumber(number);
  (void)inputNumber(console, "");  // the acknowledgement itself is not used
}
}  // namespace

bool ErrorTrap::showAndAwaitEnter(Program& program, const RunTimeError& error) {
  if (state_ != State::Armed) return false;
  state_ = State::Active;
  // The link has traced its own errors with their detail; this marks what the operator saw.
  program.trace.event("trap: " + errorLine(error));
  program.lastError.shown(error);
  showNumberAndWaitForEnter(program.console, error.number());
  return true;
}

}  // namespace frgcat
