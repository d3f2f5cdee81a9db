// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/LastError.h"

#include "core/ErrorAdvice.h"

namespace frgcat {

// Puts the program's name before the stored error's report; empty without one.
std::string LastError::report() const { return error_ ? "frgcat: " + errorReport(*error_) : std::string(); }

}  // namespace frgcat
