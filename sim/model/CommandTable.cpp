// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/model/CommandTable.h"

#include <algorithm>

#include "sim/model/PackedBcd.h"

namespace frgcat::sim {

namespace {

// Maps opcodes to rows that hold the parameter rules, the kind of answer and the handler that
// changes the receiver state. The rule checks are separate from the handlers, which read parameter
// bytes on the assumption that their rule has been met. A handler returns empty text when it has
// nothing to report, otherwise a note on why the command was ignored or rejected. Answers are only
// named here, not built.
constexpr std::int64_t kOneMegahertz = 100'000;  // in 10 Hz units
constexpr std::int64_t kFineStep = 1;            // 10 Hz

using enum ParamRule;

std::string done() { return {}; }

std::string recallChannel(ReceiverState& state, const FrameBytes& f) {
  switch (state.recall(f[3])) {
    case RecallResult::Recalled: return done();
    case RecallResult::InvalidChannel: return "ignored: invalid channel " + std::to_string(f[3]);
    case RecallResult::EmptyChannel: return "ignored: empty channel " + std::to_string(f[3]);
  }
  return done();
}

std::string storeToMemory(ReceiverState& state, const FrameBytes& f) {
  if (!state.store(f[3])) return "ignored: invalid channel " + std::to_string(f[3]);
  return done();
}

std::string dialLock(ReceiverState& state, const FrameBytes& f) {
  // The Flag rule admits only 0 and 1, so anything but 1 here means unlock.
  state.setLocked(f[3] == 0x01);
  return done();
}

std::string vfoOperation(ReceiverState& state, const FrameBytes&) {
  state.selectVfo();
  return done();
}

std::string upOneMegahertz(ReceiverState& state, const FrameBytes&) {
  // Steps are in the state's 10 Hz units: from 1'420'000 this asks for 1'520'000, which is
  // 15200.00 kHz.
  state.tuneBy(kOneMegahertz);
  return done();
}

std::string downOneMegahertz(ReceiverState& state, const FrameBytes&) {
  state.tuneBy(-kOneMegahertz);
  return done();
}

std::string setFrequency(ReceiverState& state, const FrameBytes& f) {
  // P1 carries the lowest digit pair, P4 the highest.
  const std::array<std::uint8_t, 4> digits{f[3], f[2], f[1], f[0]};
  // The array puts the highest pair first. Parameters 00 00 42 01 become 01 42 00 00, read as
  // 1'420'000 or 14200.00 kHz.
  const auto frequency = decodePackedBcd(digits);
  if (!frequency) return "rejected: bad BCD";
  if (!state.tuneTo(*frequency)) return "ignored: out of range " + std::to_string(*frequency);
  return done();
}

std::string selectMode(ReceiverState& state, const FrameBytes& f) {
  state.setMode(f[3]);
  return done();
}

std::string pacing(ReceiverState& state, const FrameBytes& f) {
  state.setPaceMs(f[3]);
  return done();
}

// For commands that only ask for an answer and leave the state alone.
std::string nothing(ReceiverState&, const FrameBytes&) { return done(); }

std::string fineStep(ReceiverState& state, const FrameBytes& f) {
  // 0 steps up and 1 steps down by 10 Hz.
  state.tuneBy(f[3] == 0x00 ? kFineStep : -kFineStep);
  return done();
}

// The four rules stand in the order of the parameter bytes, P1 to P4. Opcodes must be unique,
// since a lookup stops at the first match.
constexpr std::array<OpcodeRow, 12> kCommands{{
    {0x02, "recall-channel", {Zero, Zero, Zero, Any}, true, Answer::None, recallChannel},
    {0x03, "vfo-to-memory", {Zero, Zero, Zero, Any}, false, Answer::None, storeToMemory},
    {0x04, "dial-lock", {Zero, Zero, Zero, Flag}, false, Answer::None, dialLock},
    {0x05, "vfo-operation", {Zero, Zero, Zero, Zero}, false, Answer::None, vfoOperation},
    {0x07, "up-1mhz", {Zero, Zero, One, Zero}, true, Answer::None, upOneMegahertz},
    {0x08, "down-1mhz", {Zero, Zero, One, Zero}, true, Answer::None, downOneMegahertz},
    {0x0A, "set-frequency", {Bcd, Bcd, Bcd, Bcd}, true, Answer::None, setFrequency},
    {0x0C, "mode", {Zero, Zero, Zero, Mode}, false, Answer::None, selectMode},
    {0x0E, "pacing", {Zero, Zero, Zero, Any}, false, Answer::None, pacing},
    {0x10, "status-update", {Zero, Zero, Zero, Read}, false, Answer::Status, nothing},
    {0x8E, "fine-step", {Zero, Zero, Zero, Flag}, true, Answer::None, fineStep},
    {0xF7, "meter", {Zero, Zero, Zero, Zero}, false, Answer::Meter, nothing},
}};

struct RuleEntry {
  ParamRule rule;
  bool (*check)(std::uint8_t);
  std::string_view violation;
};

constexpr std::array<RuleEntry, 7> kRules{{
    {Any, [](std::uint8_t) { return true; }, ""},
    {Zero, [](std::uint8_t v) { return v == 0x00; }, "rejected: bad parameters"},
    {One, [](std::uint8_t v) { return v == 0x01; }, "rejected: bad parameters"},
    {Flag, [](std::uint8_t v) { return v <= 0x01; }, "rejected: bad parameters"},
    {Bcd, isPackedBcd, "rejected: bad BCD"},
    {Mode, [](std::uint8_t v) { return v < ReceiverState::kModeCount; }, "rejected: bad mode"},
    {Read, [](std::uint8_t v) { return v == 0x00 || v == kOperatingDataRequest; }, "rejected: bad parameters"},
}};

// Searches by rule, so the order of kRules is free, but every ParamRule needs an entry because the
// result is dereferenced without an end check.
const RuleEntry& ruleEntry(ParamRule rule) {
  return *std::find_if(kRules.begin(), kRules.end(), [rule](const RuleEntry& e) { return e.rule == rule; });
}

}  // namespace

std::span<const OpcodeRow> commandTable() { return kCommands; }

// Returns null for an unknown opcode. Other results point into the constant table and stay valid
// for the whole run.
const OpcodeRow* findCommand(std::uint8_t opcode) {
  const auto* it =
      std::find_if(kCommands.begin(), kCommands.end(), [opcode](const OpcodeRow& c) { return c.opcode == opcode; });
  return it == kCommands.end() ? nullptr : it;
}

bool satisfiesRule(ParamRule rule, std::uint8_t value) { return ruleEntry(rule).check(value); }

std::string_view ruleViolation(ParamRule rule) { return ruleEntry(rule).violation; }

// One opcode serves two answers, told apart by P4: 00 00 00 00 10 asks for the status block, and
// the operating-data request value in P4 selects the shorter answer.
Answer answerFor(const OpcodeRow& command, const FrameBytes& frame) {
  if (command.answer == Answer::Status && frame[3] == kOperatingDataRequest) return Answer::OperatingData;
  return command.answer;
}

}  // namespace frgcat::sim
