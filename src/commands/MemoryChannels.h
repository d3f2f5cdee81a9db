#pragma once
#include "control/Program.h"

namespace frgcat {

// Key "3": asks for a channel at (22,30) and sends the VFO-to-memory frame.
// Raises 5 or 6 for a channel that is no byte, before any byte is sent, and
// the link's errors.
void storeVfoToMemory(Program& program);

// Key "*": asks for channels at (22,22) until 0, sending a recall frame for
// each; beeps above 52. Raises as storeVfoToMemory.
void recallChannel(Program& program);

}  // namespace frgcat
