// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A command's answer as the client reads it: the default form (a value a
// line, RPRT for a set or an error) or the extended one (the long name, the
// arguments, labelled values, RPRT), separated by the prefix's character.
#include <string>

#include "rigctl/RigctlOutcome.h"
#include "rigctl/RigctlRequest.h"

namespace frgcat {

std::string formatRigctlReply(const RigctlRequest& request, const RigctlOutcome& outcome);

}  // namespace frgcat
