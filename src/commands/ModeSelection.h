#pragma once
#include "control/Program.h"

namespace frgcat {

// Key "5": shows the choices on row 22, takes one key, sends its mode frame
// (any other key sends nothing), closes the link and clears the band.
// Raises the link's errors.
void selectMode(Program& program);

}  // namespace frgcat
