// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiver's operations as a front asks for them, written once for every
// front over the program's one shared receiver (a RigBackend: the real one,
// the network's gate in front of it, or a test's fake). A set is sent and
// then read back, so that a receiver that ignored it (a locked dial, an empty
// channel) is told by what it holds afterwards; a read is served from the
// program's own young reading where the front allows one.
//
// What became of an operation is an Outcome, in the receiver's terms; each
// front says it in its own words (rigctld's RPRT -9 or -11, a page's message).
// What the receiver raises (RunTimeError, StopRequested) goes through as it is.
#include <cstdint>

#include "receiver/ReceiverData.h"
#include "station/RigBackend.h"

namespace frgcat {

enum class Outcome {
  Done,       // the receiver holds what was asked, as read back after it
  Ignored,    // sent, and the receiver reads back something else
  NoChannel,  // nothing sent: the receiver stands on no channel to go to or store to
};

// The operating data: the program's own reading while it is at most
// maxAgeMs old (whoever made it: a front, the dial follower), else a read now.
RigReading currentReading(RigBackend& receiver, int maxAgeMs);
// The S-meter likewise.
std::uint8_t currentMeter(RigBackend& receiver, int maxAgeMs);
// The dial lock as the program last sent or read it, at most maxAgeMs ago,
// else the status block read for it.
bool dialLocked(RigBackend& receiver, int maxAgeMs);

// The frequency in 10 Hz units, within kLowestFrequency..kHighestFrequency:
// Done when the receiver reads it back.
Outcome tune(RigBackend& receiver, std::uint32_t frequency);
// The mode with its filter: Done when it reads it back, or a mode byte frgcat
// cannot read, which tells nothing.
Outcome setMode(RigBackend& receiver, ModeSetting setting);
// VFO operation: Done when the receiver reads back VFO operation.
Outcome selectVfo(RigBackend& receiver);
// Memory operation on the channel the receiver stands on (the status block
// says which): Done when it reads back memory operation.
Outcome selectMemory(RigBackend& receiver);
// A channel, 1..kChannelCount, recalled: Done when the receiver reads back
// memory operation and, when it was in memory operation already (as the
// reading at most maxAgeMs old says), the status block shows it on that
// channel: an empty channel is not taken.
Outcome recall(RigBackend& receiver, int channel, int maxAgeMs);
// The VFO stored into the channel the receiver stands on. Nothing is read
// back: the store changes nothing the operating data shows.
Outcome storeVfo(RigBackend& receiver);
// The dial locked or unlocked; the program knows the lock it sent.
void setDialLock(RigBackend& receiver, bool locked);

}  // namespace frgcat
