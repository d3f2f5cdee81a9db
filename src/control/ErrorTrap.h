// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The single answer to a run-time error: show the number, wait for a typed
// acknowledgement. Armed at the start of every pass of the main cycle.
#include "control/Program.h"
#include "core/RunTimeError.h"

namespace frgcat {

class ErrorTrap {
 public:
  void disarm() { armed_ = false; }
  void arm() { armed_ = true; }

  // The trap takes the error if armed: a line end, the number, then
  // inputNumber with the empty prompt. Returns false (taking nothing) when not
  // armed. The trap disarms itself as it takes an error: one raised
  // meanwhile is not trapped again, it propagates.
  bool showAndAwaitEnter(Program& program, const RunTimeError& error);

 private:
  bool armed_ = false;
};

}  // namespace frgcat
