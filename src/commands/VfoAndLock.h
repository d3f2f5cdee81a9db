// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "console/Console.h"
#include "receiver/Receiver.h"

namespace frgcat {

// Keys "1" and "2", "7", "8": one frame each on a freshly opened link, which
// is closed again. Draw nothing. Raise the link's errors.
void selectVfo(Console& console, Receiver& receiver);
void lockDial(Console& console, Receiver& receiver);
void unlockDial(Console& console, Receiver& receiver);

}  // namespace frgcat
