// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory channels from the command line, without a screen: save them to
// a channel file, list them, load a channel file into the receiver, or show
// the frames a load would send. Errors of the receiver are reported as the
// screen program reports them ("frgcat: error 24 Device timeout") and go to
// the trace with it.
//
// Each returns the exit status: 0 on success, 1 when the receiver or the file
// failed, 128 + the signal when a stop signal ended it.
#include <optional>
#include <string>
#include <vector>

#include "link/Trace.h"
#include "memory/ChannelFile.h"
#include "receiver/Receiver.h"

namespace frgcat {

// Reads the block once and writes the channel file to path ("-": standard
// output). The file is replaced only once the whole text is in hand.
int saveMemory(Receiver& receiver, Trace& trace, const std::string& path);
// The table of formatChannelListing on standard output.
int listMemory(Receiver& receiver, Trace& trace);
// Checks the whole file, then loads it, with a progress line on standard
// error; Ctrl+C stops between channels (catchInterruptBetweenChannels must be
// in place).
int loadMemory(Receiver& receiver, Trace& trace, const std::string& path);
// --dry-run: checks the file and prints the frames a load would send; opens
// no port.
int printLoadFrames(const std::string& path);

// The rows of a channel file with no bad row; nothing once every problem
// (the file unread, each bad row with its line) is said on standard error.
std::optional<std::vector<ChannelRow>> checkedRows(const std::string& path);

}  // namespace frgcat
