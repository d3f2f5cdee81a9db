// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who holds a serial port that frgcat could not take: the process with the
// lock on it (/proc/locks), else one of this user's processes with the port
// open (/proc/*/fd). Only for the words of error 68; nothing here changes.
#include <string>

namespace frgcat {

// "held by NAME (pid N)", or "held by another program (try: fuser -v PATH)"
// when the holder cannot be seen (another user's, or no /proc).
std::string heldBy(const std::string& path);

}  // namespace frgcat
