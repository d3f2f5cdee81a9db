// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How every form of the program reports: a line on standard error that
// starts with the program's name ("frgcat: "), the values a user gave shown
// quoted with their control bytes escaped (core/LogText), and the exit
// status: 0 done, 1 failed, 2 a bad command line, 128 and the signal for a
// stop (stopExitStatus). The memory, scan and schedule folders return what
// happened; run/ says it through these.
#include <string>
#include <string_view>

#include "core/LogText.h"
#include "core/RunTimeError.h"
#include "core/Trace.h"

namespace frgcat {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadCommandLine = 2;

// The text as a line of the report: the program's name first.
std::string reportLine(std::string_view text);
// That line on standard error.
void report(std::string_view text);
// That line on standard error and in the trace.
void report(Trace& trace, std::string_view text);
// A text as it stands (a row, a line with its own prefix) on standard error and in the trace.
void say(Trace& trace, const std::string& text);
// The report of a command line that cannot be carried out: exit status 2.
int badCommandLine(std::string_view text);

}  // namespace frgcat
