// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a command's handler works with: the receiver, whose one reading every
// client shares, and what this client itself set.
#include <cstdint>
#include <optional>

#include "station/ReceiverOperations.h"
#include "station/RigBackend.h"

namespace frgcat {

// One connection's own memory.
struct RigctlClient {
  // The last frequency this client set, as it sent it (whole Hz) and as the
  // receiver holds it (10 Hz units): a tracking client that reads back the
  // receiver's rounding would set it again and again.
  struct SetFrequency {
    std::uint64_t hz;
    std::uint32_t tens;
  };
  std::optional<SetFrequency> lastSet;
  // Its last VFO selection was one this receiver does not have (rigctl's
  // opening tries VFO B, then selects VFO A again).
  bool otherVfoRefused = false;
};

// How old the dial lock frgcat knows may be when a client asks for it: only
// the 292-byte block holds it, so a client polling it must not cost a block
// read a poll; a lock set on the receiver's own panel shows within this.
inline constexpr int kDialLockMaxAgeMs = 10'000;

// How old a reading of the operating data or the meter may be when it serves
// a client in place of a read of its own, unless --fresh says otherwise:
// clients polling together put one read on the line, not one each, and one
// polling flat out cannot keep the line to itself. Counted from the read's
// request.
inline constexpr int kOperatingMaxAgeMs = 200;

struct RigctlSession {
  RigBackend& backend;
  RigctlClient& client;
  int freshMs = kOperatingMaxAgeMs;

  // The program's own reading while it is young enough (whoever made it: a
  // client, the dial follower), else a read now.
  RigReading reading() { return currentReading(backend, freshMs); }
  // The meter likewise.
  std::uint8_t meter() { return currentMeter(backend, freshMs); }
};

}  // namespace frgcat
