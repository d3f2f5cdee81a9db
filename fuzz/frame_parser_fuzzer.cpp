// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual receiver's side of the line: bytes at arbitrary times through
// its frame parser, each frame through its command table onto its state. No
// byte is lost, duplicated or reordered between the bytes in and the frames
// and dropped partial frames out; each frame acts, or is refused and leaves
// the state as it was, as the receiver's opcode table says; the state and its
// status block stay within the receiver's range whatever comes.
//
// Input, repeated: a control byte c, and by c & 3:
//   0: one byte arrives (c >> 2) ms after the last
//   1: one byte arrives a 32-bit number of ns after the last (4 bytes, then the byte)
//   2: the parser is asked to expire, (c >> 2) * 10 ms after the last moment
//   3: five bytes arrive together, (c >> 2) ms after the last
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "sim/model/CommandTable.h"
#include "sim/model/FrameParser.h"
#include "sim/model/Receiver.h"
#include "sim/model/ReceiverState.h"
#include "sim/model/StatusBlock.h"

namespace {

using frgcat::fuzz::FuzzInput;
using namespace frgcat::sim;

constexpr std::int64_t kMs = 1'000'000;

bool inRange(const ChannelRecord& record) {
  return record.frequency >= ReceiverState::kMinFrequency && record.frequency <= ReceiverState::kMaxFrequency &&
         record.mode < ReceiverState::kModeCount;
}

std::uint32_t blockFrequency(const StatusBlock& block, std::size_t offset) {
  return block[offset] | (static_cast<std::uint32_t>(block[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(block[offset + 2]) << 16);
}

void checkState(const ReceiverState& state) {
  FUZZ_CHECK(inRange(state.operating()));
  FUZZ_CHECK(inRange(state.vfo()));
  if (state.operation() == Operation::Vfo) FUZZ_CHECK(state.operating() == state.vfo());
  FUZZ_CHECK(ReceiverState::isValidChannel(state.channel()));
  FUZZ_CHECK(state.paceMs() >= 0 && state.paceMs() <= 255);
  for (int channel = 1; channel <= ReceiverState::kChannelCount; ++channel)
    if (const auto record = state.memory(channel)) FUZZ_CHECK(inRange(*record));

  const StatusBlock block = buildStatusBlock(state);
  FUZZ_CHECK(((block[status::kFlags] & status::kLockedFlag) != 0) == state.locked());
  FUZZ_CHECK(((block[status::kFlags] & status::kMemoryFlag) != 0) == (state.operation() == Operation::Memory));
  FUZZ_CHECK(block[status::kChannel] == state.channel());
  FUZZ_CHECK(blockFrequency(block, status::kOperating) == state.operating().frequency);
  FUZZ_CHECK(blockFrequency(block, status::kVfo) == state.vfo().frequency);
}

// What the receiver's state shows, all of it.
struct Observed {
  ChannelRecord operating, vfo;
  Operation operation;
  bool locked;
  int channel, paceMs;
  std::array<std::optional<ChannelRecord>, ReceiverState::kChannelCount> memories;
  bool operator==(const Observed&) const = default;
};

Observed observe(const ReceiverState& state) {
  Observed o{state.operating(), state.vfo(), state.operation(), state.locked(), state.channel(), state.paceMs(), {}};
  for (int channel = 1; channel <= ReceiverState::kChannelCount; ++channel)
    o.memories[static_cast<std::size_t>(channel - 1)] = state.memory(channel);
  return o;
}

// The opcodes as the receiver's manual has them: which parameter bytes must
// be 0, what the others may hold, and whether the frame tunes.
enum class Param { Zero, One, Flag, Any, Bcd, Mode, Read };
struct Opcode {
  std::uint8_t code;
  std::array<Param, 4> params;
  bool tunes;
};
constexpr std::array<Opcode, 12> kOpcodes{{
    {0x02, {Param::Zero, Param::Zero, Param::Zero, Param::Any}, true},
    {0x03, {Param::Zero, Param::Zero, Param::Zero, Param::Any}, false},
    {0x04, {Param::Zero, Param::Zero, Param::Zero, Param::Flag}, false},
    {0x05, {Param::Zero, Param::Zero, Param::Zero, Param::Zero}, false},
    {0x07, {Param::Zero, Param::Zero, Param::One, Param::Zero}, true},
    {0x08, {Param::Zero, Param::Zero, Param::One, Param::Zero}, true},
    {0x0A, {Param::Bcd, Param::Bcd, Param::Bcd, Param::Bcd}, true},
    {0x0C, {Param::Zero, Param::Zero, Param::Zero, Param::Mode}, false},
    {0x0E, {Param::Zero, Param::Zero, Param::Zero, Param::Any}, false},
    {0x10, {Param::Zero, Param::Zero, Param::Zero, Param::Read}, false},
    {0x8E, {Param::Zero, Param::Zero, Param::Zero, Param::Flag}, true},
    {0xF7, {Param::Zero, Param::Zero, Param::Zero, Param::Zero}, false},
}};

bool fits(Param param, std::uint8_t v) {
  switch (param) {
    case Param::Zero: return v == 0;
    case Param::One: return v == 1;
    case Param::Flag: return v <= 1;
    case Param::Any: return true;
    case Param::Bcd: return v >> 4 <= 9 && (v & 0x0F) <= 9;
    case Param::Mode: return v <= 6;
    case Param::Read: return v == 0 || v == 2;  // the block or the operating data
  }
  return false;
}

// Tuning moves the operating record, and in VFO operation the VFO with it.
void tune(Observed& o, std::int64_t frequency) {
  o.operating.frequency = static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(frequency, ReceiverState::kMinFrequency, ReceiverState::kMaxFrequency));
  if (o.operation == Operation::Vfo) o.vfo = o.operating;
}

// The state after the frame, or nothing when the receiver ignores or refuses it.
std::optional<Observed> expectedAfter(Observed o, const FrameBytes& f) {
  const auto* op = std::find_if(kOpcodes.begin(), kOpcodes.end(), [&](const Opcode& c) { return c.code == f[4]; });
  if (op == kOpcodes.end()) return std::nullopt;
  for (std::size_t i = 0; i < 4; ++i)
    if (!fits(op->params[i], f[i])) return std::nullopt;
  if (op->tunes && o.locked) return std::nullopt;
  const int channel = f[3];
  const bool validChannel = channel >= 1 && channel <= ReceiverState::kChannelCount;
  auto& memory = o.memories[static_cast<std::size_t>(validChannel ? channel - 1 : 0)];
  switch (f[4]) {
    case 0x02:
      if (!validChannel || !memory) return std::nullopt;
      o.operation = Operation::Memory;
      o.channel = channel;
      o.operating = *memory;
      break;
    case 0x03:
      if (!validChannel) return std::nullopt;
      memory = o.operating;
      break;
    case 0x04: o.locked = f[3] == 1; break;
    case 0x05:
      o.operation = Operation::Vfo;
      o.operating = o.vfo;
      break;
    case 0x07: tune(o, std::int64_t{o.operating.frequency} + 100'000); break;
    case 0x08: tune(o, std::int64_t{o.operating.frequency} - 100'000); break;
    case 0x0A: {
      std::int64_t frequency = 0;
      for (std::size_t i = 4; i-- > 0;) frequency = frequency * 100 + (f[i] >> 4) * 10 + (f[i] & 0x0F);
      if (frequency < ReceiverState::kMinFrequency || frequency > ReceiverState::kMaxFrequency) return std::nullopt;
      tune(o, frequency);
      break;
    }
    case 0x0C:
      o.operating.mode = f[3];
      if (o.operation == Operation::Vfo) o.vfo = o.operating;
      break;
    case 0x0E: o.paceMs = f[3]; break;
    case 0x8E: tune(o, std::int64_t{o.operating.frequency} + (f[3] == 0 ? 1 : -1)); break;
    default: break;  // status update and meter only answer
  }
  return o;
}

class Run {
 public:
  void run(FuzzInput& in) {
    while (!in.empty()) {
      const std::uint8_t control = in.byte();
      const std::int64_t step = control >> 2;
      switch (control & 3) {
        case 0: feed(in.byte(), now_ + step * kMs); break;
        case 1: {
          const std::int64_t at = now_ + in.u32();
          feed(in.byte(), at);
          break;
        }
        case 2: expire(now_ + step * 10 * kMs); break;
        case 3:
          for (int i = 0; i < 5; ++i) feed(in.byte(), now_ + (i == 0 ? step * kMs : 0));
          break;
      }
    }
  }

 private:
  void feed(std::uint8_t byte, std::int64_t at) {
    const bool dropDue = fed_.size() > emitted_.size() && at - lastByte_ >= FrameParser::kSilenceNs;
    now_ = lastByte_ = at;
    fed_.push_back(byte);
    const std::vector<ParserEvent> events = parser_.feed(byte, at);
    FUZZ_CHECK(events.size() <= 2);
    std::size_t i = 0;
    if (dropDue) {
      FUZZ_CHECK(!events.empty() && events[0].kind == ParserEvent::Kind::DroppedPartial);
      take(events[i++]);
    }
    for (; i < events.size(); ++i) {
      FUZZ_CHECK(events[i].kind == ParserEvent::Kind::Frame);
      take(events[i]);
    }
    checkConserved();
  }

  void expire(std::int64_t at) {
    now_ = at;
    const bool dropDue = fed_.size() > emitted_.size() && at - lastByte_ >= FrameParser::kSilenceNs;
    const std::optional<ParserEvent> event = parser_.expire(at);
    FUZZ_CHECK(event.has_value() == dropDue);
    if (event) {
      FUZZ_CHECK(event->kind == ParserEvent::Kind::DroppedPartial);
      take(*event);
    }
    checkConserved();
  }

  void take(const ParserEvent& event) {
    if (event.kind == ParserEvent::Kind::Frame) {
      FUZZ_CHECK(event.bytes.size() == 5);
      act(event.frame());
    } else {
      FUZZ_CHECK(event.bytes.size() >= 1 && event.bytes.size() <= 4);
    }
    emitted_.insert(emitted_.end(), event.bytes.begin(), event.bytes.end());
  }

  // What came out is what went in, in order, but for a partial frame of at
  // most four bytes still waiting, whose deadline is 100 ms after its last byte.
  void checkConserved() {
    FUZZ_CHECK(emitted_.size() <= fed_.size() && fed_.size() - emitted_.size() <= 4);
    FUZZ_CHECK(std::equal(emitted_.begin(), emitted_.end(), fed_.begin()));
    const std::optional<std::int64_t> deadline = parser_.dropDeadlineNs();
    FUZZ_CHECK(deadline.has_value() == (fed_.size() > emitted_.size()));
    if (deadline) FUZZ_CHECK(*deadline == lastByte_ + FrameParser::kSilenceNs);
  }

  void act(const FrameBytes& frame) {
    const Observed before = observe(state_);
    const FrameOutcome outcome = actOnFrame(state_, frame);
    const std::optional<Observed> expected = expectedAfter(before, frame);
    FUZZ_CHECK(outcome.acted() == expected.has_value());
    FUZZ_CHECK(observe(state_) == expected.value_or(before));
    if (!outcome.acted()) FUZZ_CHECK(outcome.answer == Answer::None);
    else if (frame[4] == 0x10) FUZZ_CHECK(outcome.answer == (frame[3] == 0 ? Answer::Status : Answer::OperatingData));
    else if (frame[4] == 0xF7) FUZZ_CHECK(outcome.answer == Answer::Meter);
    else FUZZ_CHECK(outcome.answer == Answer::None);
    const OpcodeRow* command = findCommand(frame[4]);
    FUZZ_CHECK(outcome.name == (command == nullptr ? std::string_view("unknown") : command->name));
    checkState(state_);
  }

  FrameParser parser_;
  ReceiverState state_;
  std::vector<std::uint8_t> fed_;
  std::vector<std::uint8_t> emitted_;
  std::int64_t now_ = 0;
  std::int64_t lastByte_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  Run run;
  run.run(in);
  return 0;
}
