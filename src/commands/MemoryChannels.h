// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "console/Console.h"
#include "receiver/Receiver.h"

namespace frgcat {

// A typed number made a channel byte: nearest integer, halves to even. Raises
// 6 when that is outside -32768..32767 and 5 when outside 0..255.
std::uint8_t channelByte(float typed);

// Key "3": asks for a channel at (22,30) and stores the VFO into it. Raises 5
// or 6 for a channel that is no byte, before any byte is sent, and the link's
// errors.
void storeVfoToMemory(Console& console, Receiver& receiver);

// Key "*": asks for channels at (22,22) until 0, recalling each; beeps above
// 52. Raises as storeVfoToMemory.
void recallChannel(Console& console, Receiver& receiver);

}  // namespace frgcat
