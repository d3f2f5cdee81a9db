// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one run of frgcat works with: the console, the link to the receiver,
// the receiver's operations on it, what was last read of it and the status
// block of the current pass of the main cycle. The receiver and the live state
// are the program's one each: the network front, when listening, shares them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/Console.h"
#include "control/LastError.h"
#include "core/Trace.h"
#include "link/CatLink.h"
#include "receiver/LiveState.h"
#include "receiver/Receiver.h"

namespace frgcat {

struct Program {
  Console& console;
  CatLink& link;
  Trace& trace;
  Receiver& receiver;
  LiveState& live;
  StatusBlock status{};
  // Following the dial while the menu waits: the period in ms, 0 for off.
  int followPeriodMs = 0;
  // How young a reading the follower leaves its own read out for; 0: none.
  int freshMs = 0;
  // With a schedule: the station on air at a frequency in a mode, for a row
  // of its own while following ("" for none). Empty: no such row is drawn.
  std::function<std::string(std::uint32_t frequency, std::optional<ModeSetting> mode)> stationAt{};
  // The error the trap showed, until a status read works again.
  LastError lastError{};
};

}  // namespace frgcat
