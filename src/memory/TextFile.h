// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The channel file on disk: read whole, and replaced whole so that a failure
// half way leaves the old file as it was.
#include <stdexcept>
#include <string>
#include <string_view>

namespace frgcat {

// A file that could not be read or written: the message names the path and
// the system's reason ("cannot write plan.csv: No space left on device").
struct FileFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Raises FileFailure.
std::string readTextFile(const std::string& path);

// Writes the text under a temporary name in the same folder, flushes it to
// the disk and renames it over path. The new file keeps the old one's
// permissions, or has those the umask leaves. Raises FileFailure; the old
// file is then untouched and the temporary one removed.
void replaceTextFile(const std::string& path, std::string_view text);

}  // namespace frgcat
