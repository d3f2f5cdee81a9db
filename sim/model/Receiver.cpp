// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/model/Receiver.h"

#include <cstdio>

namespace frgcat::sim {

namespace {
// Passes a frame through checks that each end it with a note, and only then lets the table's
// effect touch the state. Their order decides which note is given: a tuning frame with a bad byte
// is reported for the byte even while the dial is locked.
std::string unknownOpcode(std::uint8_t opcode) {
  char text[40];
  std::snprintf(text, sizeof text, "ignored: unknown opcode %02X", opcode);
  return text;
}
}  // namespace

FrameOutcome actOnFrame(ReceiverState& state, const FrameBytes& frame) {
  const OpcodeRow* command = findCommand(frame[4]);
  if (command == nullptr) return {"unknown", unknownOpcode(frame[4]), Answer::None};
  for (std::size_t i = 0; i < command->rules.size(); ++i) {
    if (!satisfiesRule(command->rules[i], frame[i]))
      return {command->name, std::string(ruleViolation(command->rules[i])), Answer::None};
  }
  if (command->tunes && state.locked()) return {command->name, "ignored: dial locked", Answer::None};
  std::string note = command->effect(state, frame);
  // Settled before note is moved into the outcome, since a moved-from string no longer tells
  // whether the effect refused the frame.
  const Answer answer = note.empty() ? answerFor(*command, frame) : Answer::None;
  return {command->name, std::move(note), answer};
}

}  // namespace frgcat::sim
