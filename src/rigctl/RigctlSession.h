// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a command's handler works with: the receiver, the readings every
// client shares, and what this client itself set.
#include <cstdint>
#include <optional>

#include "rigctl/OperatingCache.h"
#include "rigctl/RigBackend.h"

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
};

// How old the dial lock frgcat knows may be when a client asks for it: only
// the 292-byte block holds it, so a client polling it must not cost a block
// read a poll; a lock set on the receiver's own panel shows within this.
inline constexpr int kDialLockMaxAgeMs = 10'000;

struct RigctlSession {
  RigBackend& backend;
  OperatingCache& operating;
  RigctlClient& client;
};

}  // namespace frgcat
