// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The table of --list-memory: every channel that holds a record and the VFO,
// with the one the receiver is on marked current.
#include <string>

#include "receiver/ReceiverData.h"

namespace frgcat {

//   Channel  Frequency (kHz)  Mode  Filter
//         1          7050.00  LSB   wide
//        12          9410.00  AM    narrow  current
//       VFO         14200.00  USB   wide
// The current one is the channel the receiver is on in memory operation,
// the VFO in VFO operation. A mode byte frgcat cannot name shows as its number.
std::string formatChannelListing(const StatusBlock& block);

}  // namespace frgcat
