// The virtual receiver's side of the line: bytes at arbitrary times through
// its frame parser, each frame through its command table onto its state. No
// byte is lost, duplicated or reordered between the bytes in and the frames
// and dropped partial frames out; a frame that does nothing leaves the state
// as it was; the state stays within the receiver's range whatever comes.
//
// Input, repeated: a control byte c, and by c & 3:
//   0: one byte arrives (c >> 2) ms after the last
//   1: one byte arrives a 32-bit number of ns after the last (4 bytes, then the byte)
//   2: the parser is asked to expire, (c >> 2) * 10 ms after the last moment
//   3: five bytes arrive together, (c >> 2) ms after the last
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "sim/CommandTable.h"
#include "sim/FrameParser.h"
#include "sim/Receiver.h"
#include "sim/ReceiverState.h"
#include "sim/StateReport.h"
#include "sim/StatusBlock.h"

namespace {

using frgcat::fuzz::FuzzInput;
using namespace frgcat::sim;

constexpr std::int64_t kMs = 1'000'000;

bool inRange(const ChannelRecord& record) {
  return record.frequency >= ReceiverState::MinFrequency && record.frequency <= ReceiverState::MaxFrequency &&
         record.mode < ReceiverState::ModeCount;
}

std::uint32_t blockFrequency(const StatusBlock& block, std::size_t offset) {
  return block[offset] | (block[offset + 1] << 8) | (static_cast<std::uint32_t>(block[offset + 2]) << 16);
}

void checkState(const ReceiverState& state) {
  FUZZ_CHECK(inRange(state.operating()));
  FUZZ_CHECK(inRange(state.vfo()));
  if (state.operation() == Operation::Vfo) FUZZ_CHECK(state.operating() == state.vfo());
  FUZZ_CHECK(ReceiverState::isValidChannel(state.channel()));
  FUZZ_CHECK(state.paceMs() >= 0 && state.paceMs() <= 255);
  for (int channel = 1; channel <= ReceiverState::ChannelCount; ++channel)
    if (const auto record = state.memory(channel)) FUZZ_CHECK(inRange(*record));

  const StatusBlock block = buildStatusBlock(state);
  FUZZ_CHECK(((block[status::Flags] & status::LockedFlag) != 0) == state.locked());
  FUZZ_CHECK(((block[status::Flags] & status::MemoryFlag) != 0) == (state.operation() == Operation::Memory));
  FUZZ_CHECK(block[status::Channel] == state.channel());
  FUZZ_CHECK(blockFrequency(block, status::Operating) == state.operating().frequency);
  FUZZ_CHECK(blockFrequency(block, status::Vfo) == state.vfo().frequency);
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
    const bool dropDue = fed_.size() > emitted_.size() && at - lastByte_ >= FrameParser::SilenceNs;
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
    const bool dropDue = fed_.size() > emitted_.size() && at - lastByte_ >= FrameParser::SilenceNs;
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
    if (deadline) FUZZ_CHECK(*deadline == lastByte_ + FrameParser::SilenceNs);
  }

  void act(const FrameBytes& frame) {
    const std::vector<std::string> before = describeState(state_);
    const bool wasLocked = state_.locked();
    const FrameOutcome outcome = actOnFrame(state_, frame);
    const CommandSpec* command = findCommand(frame[4]);
    if (command == nullptr) {
      FUZZ_CHECK(!outcome.acted() && outcome.name == "unknown");
    } else {
      FUZZ_CHECK(outcome.name == command->name);
      if (command->tunes && wasLocked) FUZZ_CHECK(!outcome.acted());
      for (std::size_t i = 0; i < command->rules.size(); ++i)
        if (!satisfiesRule(command->rules[i], frame[i])) FUZZ_CHECK(!outcome.acted());
    }
    if (!outcome.acted()) {
      FUZZ_CHECK(outcome.answer == Answer::None);
      FUZZ_CHECK(describeState(state_) == before);
    }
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
