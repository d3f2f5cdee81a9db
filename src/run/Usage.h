// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What --help prints: the forms, the keys of the menu (from the key table),
// the settings as flags and environment, the error numbers.
#include <string>

namespace frgcat {

std::string usageText();

}  // namespace frgcat
