// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Log lines stay readable whatever comes from outside: a value (a path, an
// address) is put in double quotes with its control bytes, quotes and
// backslashes escaped, and a whole line has its control bytes escaped, so
// that no byte of it moves the cursor or starts a line of its own.
#include <string>
#include <string_view>

namespace frgcat {

// "text" with \" \\ and \xNN for the control bytes.
std::string quotedValue(std::string_view text);
// The text with \xNN for its control bytes.
std::string printableLine(std::string_view text);

}  // namespace frgcat
