// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a user can do about an error: the advice that follows its cause on
// standard error, in the server's log and in the memory forms' messages.
#include <string>
#include <string_view>

#include "core/RunTimeError.h"

namespace frgcat {

// One or two sentences for the error number, chosen by its detail where the
// detail tells the cause apart (no permission, a port held, a missing node);
// empty for a number frgcat never raises.
std::string errorAdvice(int number, std::string_view detail = {});

// The advice for this error: its raiser's, else the number's and detail's.
std::string adviceFor(const RunTimeError& error);

// The error, its cause and the advice as one line without "frgcat: ":
// "error 68 Device unavailable: /dev/ttyS1: No such file or directory. Set
// FRGCAT_PORT to your serial port, for example /dev/ttyUSB0."
std::string errorReport(const RunTimeError& error);

}  // namespace frgcat
