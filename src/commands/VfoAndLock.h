#pragma once
#include "control/Program.h"

namespace frgcat {

// Keys "1" and "2", "7", "8": one frame each on a freshly opened link, which
// is closed again. Draw nothing. Raise the link's errors.
void selectVfo(Program& program);
void lockDial(Program& program);
void unlockDial(Program& program);

}  // namespace frgcat
