// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The single answer to a run-time error: show the number, wait for a typed
// acknowledgement. Armed at the start of every pass of the main cycle.
#include "control/Program.h"
#include "core/RunTimeError.h"

namespace frgcat {

class ErrorTrap {
 public:
  enum class State { Disarmed, Armed, Active };

  void disarm() { state_ = State::Disarmed; }
  void arm() { state_ = State::Armed; }
  State state() const { return state_; }

  // The trap takes the error if armed: a line end, the number, then
  // inputNumber with the empty prompt. Returns false (taking nothing) when not
  // armed. An error raised meanwhile is not trapped again: it propagates.
  bool showAndAwaitEnter(Program& program, const RunTimeError& error);

 private:
  State state_ = State::Disarmed;
};

}  // namespace frgcat
