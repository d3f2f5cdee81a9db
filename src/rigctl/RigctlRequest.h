// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One line from a client into the commands it holds: short names ("f"), long
// names with a backslash ("\get_freq"), several on one line ("+f +m +v"),
// each with its extended-reply prefix and its arguments.
#include <string>
#include <string_view>
#include <vector>

#include "rigctl/RigctlCommand.h"

namespace frgcat {

struct RigctlRequest {
  const RigctlCommand* command = nullptr;  // nullptr: a name frgcat does not know
  // The extended reply's punctuation ('+', ';', '|', ...); 0 for the default form.
  char prefix = 0;
  std::vector<std::string> arguments;
  bool missingArgument = false;  // the line ended before every argument came
};

// The punctuation that asks for the extended reply, as rigctld takes it.
bool isExtendedPrefix(char c);

// Every command of the line in order, each with the arguments its row takes;
// a word that is no command ends the line there. A line of blanks holds none.
std::vector<RigctlRequest> parseRigctlLine(std::string_view line);

}  // namespace frgcat
