// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory channels from the command line, without a screen: save them to
// a channel file, list them, load a channel file into the receiver, or show
// the frames a load would send. Errors of the receiver are reported as the
// screen program reports them ("frgcat: error 24 Device timeout") and go to
// the trace with it.
//
// Each returns the exit status: 0 on success, 1 when the receiver or the file
// failed, 2 for a file too large to be a channel file (over 1 MiB), 128 + the
// signal when a stop signal ended it (a read of the file waiting on a pipe or
// a terminal included). A channel file named "-" is standard input or output.
#include <optional>
#include <string>
#include <vector>

#include "core/Trace.h"
#include "memory/ChannelFile.h"
#include "receiver/Receiver.h"

namespace frgcat {

// Reads the block once and writes the channel file to path as writeTextFile
// does ("-": standard output; a link followed; a device or FIFO written in
// place). The file is replaced only once the whole text is in hand.
int saveMemory(Receiver& receiver, Trace& trace, const std::string& path);
// The table of formatChannelListing on standard output.
int listMemory(Receiver& receiver, Trace& trace);
// Checks the whole file, then loads it, with the VFO as it was (a row to put
// it back by hand) and a progress line on standard error; Ctrl+C stops
// between channels (catchInterruptBetweenChannels must be in place).
int loadMemory(Receiver& receiver, Trace& trace, const std::string& path);
// --dry-run: checks the file and prints the frames a load would send; opens
// no port.
int printLoadFrames(const std::string& path);

// The rows of a channel file with no bad row, or the exit status once every
// problem (the file unread or too large, each bad row with its line) is said
// on standard error. A stop signal or Ctrl+C ends a read that waits.
struct CheckedRows {
  std::optional<std::vector<ChannelRow>> rows;
  int status = 1;
};
CheckedRows checkedRows(const std::string& path);

}  // namespace frgcat
