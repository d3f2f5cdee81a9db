// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every front needs of the program's one shared receiver, in its own
// terms, so that a front can be tried against a fake. The real one works through the
// receiver's operations; every call may raise what they raise
// (RunTimeError 24 when the receiver does not answer, 57/68/69 for the line).
#include <cstdint>
#include <optional>

#include "receiver/ReceiverData.h"

namespace frgcat {

// The operating data as the fronts use it.
struct RigReading {
  std::uint32_t frequency = 0;         // 10 Hz units
  std::optional<ModeSetting> setting;  // nothing for a mode byte frgcat cannot read
  bool memoryOperation = false;
  bool operator==(const RigReading&) const = default;
};

// What only the status block holds, as the fronts use it.
struct RigStatus {
  bool dialLocked = false;
  int currentChannel = 0;
};

class RigBackend {
 public:
  virtual ~RigBackend() = default;
  virtual RigReading readOperating() = 0;
  // A reading the program made itself less than maxAgeMs ago (following the
  // dial), without a byte on the line; nothing when there is none.
  virtual std::optional<RigReading> recentOperating(int maxAgeMs) = 0;
  virtual std::uint8_t readMeter() = 0;
  // The meter as the program read it less than maxAgeMs ago (a client, the
  // dial follower), without a byte on the line; nothing when there is none.
  virtual std::optional<std::uint8_t> recentMeter(int maxAgeMs) = 0;
  // The status block: the slow read, for what only it holds.
  virtual RigStatus readStatus() = 0;
  // The dial lock as the program last sent or read it, at most maxAgeMs ago
  // (the operator's own lock key and status reads count); nothing if not known.
  virtual std::optional<bool> knownDialLock(int maxAgeMs) = 0;

  virtual void setFrequency(std::uint32_t frequency) = 0;  // 10 Hz units, in range
  virtual void setMode(ModeSetting setting) = 0;
  virtual void vfoOperation() = 0;
  virtual void recallChannel(int channel) = 0;
  virtual void storeVfoToChannel(int channel) = 0;
  virtual void setDialLock(bool locked) = 0;
};

}  // namespace frgcat
