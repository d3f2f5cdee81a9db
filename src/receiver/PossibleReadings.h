// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Readings the receiver cannot hold: a frequency outside its range, a mode
// byte outside the table, a current channel beyond its memories. Such a
// reading is a line out of step, not the receiver's state: it is read once
// more, and when the second reading cannot be either the read fails (57), so
// that it is never stored, served or written to a file. The operator's screen
// reads the status block itself and keeps its mark for such a reading.
#include <string>

#include "receiver/Receiver.h"
#include "receiver/ReceiverData.h"

namespace frgcat {

// What cannot be in the reading, or nothing when it can all be.
std::string impossibleIn(const OperatingData& data);
// The operating record, the current channel and every stored channel.
std::string impossibleIn(const StatusBlock& block);

OperatingData readPossibleOperatingData(Receiver& receiver);
StatusBlock readPossibleStatusBlock(Receiver& receiver);

}  // namespace frgcat
