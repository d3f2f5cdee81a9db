// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiver's own table of CAT opcodes: what each frame is called, what
// its parameter bytes may hold and what it does. Kept apart from the
// program's frame table on purpose, so that a wrong byte sent is caught here.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "sim/model/FrameParser.h"
#include "sim/model/ReceiverState.h"

namespace frgcat::sim {

// What one parameter byte may hold.
enum class ParamRule : std::uint8_t {
  Any,   // any value; the effect judges it
  Zero,  // unused, must be 0x00
  One,   // must be 0x01
  Flag,  // 0x00 or 0x01
  Bcd,   // packed BCD
  Mode,  // a mode code, 0 to 6
  Read,  // what the status-update frame asks for: 0 the block, 2 the operating data
};

enum class Answer : std::uint8_t { None, Status, OperatingData, Meter };

// P4 of the status-update frame that asks for the operating data.
inline constexpr std::uint8_t kOperatingDataRequest = 0x02;

// Acts on the state; returns why nothing was done ("ignored: empty channel
// 7"), or an empty text when the frame took effect.
using Effect = std::string (*)(ReceiverState&, const FrameBytes&);

struct OpcodeRow {
  std::uint8_t opcode;
  std::string_view name;           // as written in the log
  std::array<ParamRule, 4> rules;  // P1 to P4
  bool tunes;                      // ignored while the dial is locked
  Answer answer;
  Effect effect;
};

// Every opcode the receiver knows, in opcode order.
std::span<const OpcodeRow> commandTable();
// The entry of the opcode; nullptr when the receiver does not know it.
const OpcodeRow* findCommand(std::uint8_t opcode);
bool satisfiesRule(ParamRule rule, std::uint8_t value);
// The log note for a byte that breaks the rule: "rejected: bad BCD".
std::string_view ruleViolation(ParamRule rule);
// What an accepted frame is answered with: the entry's answer, but the
// operating data for a status update that asks for it.
Answer answerFor(const OpcodeRow& command, const FrameBytes& frame);

}  // namespace frgcat::sim
