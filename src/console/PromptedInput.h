// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Prompted line input: the prompt and "? ", one edited line, and a retry with
// "Redo from start" until the line fits. Never fails towards its caller.
#include <string>
#include <string_view>

#include "console/Console.h"

namespace frgcat {

// Both raise BreakRequested after printing "*Break*" when Ctrl+C is typed,
// and pass on StopRequested from the terminal; nothing is handed back before
// a line is accepted. The cursor is hidden again on every way out.
float inputNumber(Console& console, std::string_view prompt);
std::string inputText(Console& console, std::string_view prompt);

// The closing pause after a break: a line end, "Hit any key to return to
// system", a short pause, the keyboard emptied, a wait for one key, a line end.
// Written at the cursor outside the print window; passes on StopRequested.
void closingPause(Console& console);

}  // namespace frgcat
