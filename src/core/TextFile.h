// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text files a user names on the command line (a channel file, a scan's
// output, a list of names): read whole within a bound and ended by a stop
// signal even while a pipe or a terminal keeps it waiting, and written so
// that whatever stands at the path stays what it is.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace frgcat {

// A file that could not be read or written: the message names the path and
// the system's reason ("cannot write plan.csv: No space left on device").
struct FileFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A file longer than the reader's bound; only the bound has been read.
struct FileTooLarge : FileFailure {
  using FileFailure::FileFailure;
};

// The path "-" stands for standard input when read, standard output when written.
inline constexpr std::string_view kStandardStream = "-";

struct ReadLimits {
  std::size_t maxBytes = SIZE_MAX;
  // The signal that asks the read to stop, or 0; looked at at least every
  // kStopLookMs while the file keeps the read waiting. Empty: never stops.
  std::function<int()> stopSignal;
  static constexpr int kStopLookMs = 100;
};

// The whole text of path. Raises FileFailure, FileTooLarge ("PATH: larger
// than N bytes"), and StopRequested once limits.stopSignal names a signal.
std::string readTextFile(const std::string& path, const ReadLimits& limits = {});

// Writes the whole text to path, leaving what stands there the kind of thing
// it is: "-" is standard output; a symbolic link is followed (a dangling one
// to the path it names) and the link stays; a regular file, or a new one, is
// replaced atomically (replaceTextFile); a device, a FIFO or a socket is
// written in place, in one pass; a folder is refused. Raises FileFailure
// ("standard output: No space left on device" for "-"), and StopRequested
// when stopSignal names a signal while the target keeps the write waiting.
void writeTextFile(const std::string& path, std::string_view text, const std::function<int()>& stopSignal = {});

// Writes the text under a temporary name in the same folder, flushes it to
// the disk and renames it over path. The new file keeps the old one's
// permissions, and its owner and group where this user may give them, or
// has those the umask leaves. Raises FileFailure; the old
// file is then untouched and the temporary one removed.
void replaceTextFile(const std::string& path, std::string_view text);

// Why writeTextFile could not write path now, before anything is sent: a
// folder that is not there ("No such file or directory"), a folder as the
// target ("Is a directory"), a place this user may not write ("Permission
// denied"); empty when it could.
std::string unwritableReason(const std::string& path);
// Whether two paths name one file: by device and inode when both exist,
// else by the paths made whole.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace frgcat
