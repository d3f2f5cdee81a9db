#pragma once
// What one run of frgcat works with: the console, the link to the receiver and
// the status snapshot of the current pass of the main cycle.
#include "console/Console.h"
#include "link/CatLink.h"
#include "link/StatusSnapshot.h"
#include "link/Trace.h"

namespace frgcat {

struct Program {
  Console& console;
  CatLink& link;
  Trace& trace;
  StatusSnapshot snapshot{};
};

}  // namespace frgcat
