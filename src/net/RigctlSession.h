// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a command's handler works with: the receiver, the readings every
// client shares, and what this client itself set.
#include <cstdint>
#include <optional>

#include "net/DialLockCache.h"
#include "net/OperatingCache.h"
#include "net/RigBackend.h"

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

struct RigctlSession {
  RigBackend& backend;
  OperatingCache& operating;
  DialLockCache& dialLock;
  RigctlClient& client;
};

}  // namespace frgcat
