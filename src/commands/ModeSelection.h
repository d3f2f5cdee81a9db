// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "console/Console.h"
#include "receiver/Receiver.h"

namespace frgcat {

// Key "5": shows the choices on row 22, takes one key, sets its mode (any
// other key sends nothing), closes the link and clears the band.
// Raises the link's errors.
void selectMode(Console& console, Receiver& receiver);

}  // namespace frgcat
