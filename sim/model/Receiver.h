// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One received frame applied to the receiver: look the opcode up, check the
// parameter bytes, honour the dial lock, act. Pure.
#include <string>
#include <string_view>

#include "sim/model/CommandTable.h"
#include "sim/model/FrameParser.h"
#include "sim/model/ReceiverState.h"

namespace frgcat::sim {

struct FrameOutcome {
  std::string_view name;  // the table's name, or "unknown"
  std::string note;       // why the frame did nothing; empty when it acted
  Answer answer;          // what to send back; None whenever note is set

  bool acted() const { return note.empty(); }
};

// Applies the frame to the state. A frame that is unknown, breaks a
// parameter rule, tunes a locked dial or names an unusable channel leaves the
// state unchanged and says why. Raises nothing.
FrameOutcome actOnFrame(ReceiverState& state, const FrameBytes& frame);

}  // namespace frgcat::sim
