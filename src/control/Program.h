// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one run of frgcat works with: the console, the link to the receiver,
// the receiver's operations on it and the status block of the current pass of
// the main cycle.
#include "console/Console.h"
#include "control/LastError.h"
#include "link/CatLink.h"
#include "link/Trace.h"
#include "receiver/LiveState.h"
#include "receiver/Receiver.h"

namespace frgcat {

struct Program {
  Console& console;
  CatLink& link;
  Trace& trace;
  Receiver receiver{link};
  StatusBlock status{};
  // Following the dial while the menu waits: the period in ms, 0 for off.
  int followPeriodMs = 0;
  LiveState live{};
  // The error the trap showed, until a status read works again.
  LastError lastError{};
};

}  // namespace frgcat
