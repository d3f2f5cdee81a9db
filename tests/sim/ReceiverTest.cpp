// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/model/Receiver.h"
#include "sim/model/StateReport.h"

namespace frgcat::sim {
namespace {

constexpr std::uint32_t Start = 1'420'000;  // 14200.00 kHz

// In all these frames the opcode is the last byte and P1 to P4 precede it. Lock and fine step
// choose their direction in P4, while the 1 MHz steps want P3 = 1.
constexpr FrameBytes Lock{0x00, 0x00, 0x00, 0x01, 0x04};
constexpr FrameBytes Unlock{0x00, 0x00, 0x00, 0x00, 0x04};
constexpr FrameBytes Up1MHz{0x00, 0x00, 0x01, 0x00, 0x07};
constexpr FrameBytes Down1MHz{0x00, 0x00, 0x01, 0x00, 0x08};
constexpr FrameBytes FineUp{0x00, 0x00, 0x00, 0x00, 0x8E};
constexpr FrameBytes FineDown{0x00, 0x00, 0x00, 0x01, 0x8E};
// Eight BCD digits, lowest pair first: 705'000 is 00 70 50 00, sent as 00 50 70 00.
constexpr FrameBytes Set7050{0x00, 0x50, 0x70, 0x00, 0x0A};
constexpr FrameBytes Set14200{0x00, 0x00, 0x42, 0x01, 0x0A};
constexpr FrameBytes Set29500{0x00, 0x00, 0x95, 0x02, 0x0A};
constexpr FrameBytes Set500{0x00, 0x00, 0x05, 0x00, 0x0A};
constexpr FrameBytes VfoOperation{0x00, 0x00, 0x00, 0x00, 0x05};
constexpr FrameBytes StatusUpdate{0x00, 0x00, 0x00, 0x00, 0x10};

// The channel is plain binary, unlike a frequency: channel 52 goes out as 0x34.
constexpr FrameBytes recall(std::uint8_t channel) { return {0x00, 0x00, 0x00, channel, 0x02}; }
constexpr FrameBytes store(std::uint8_t channel) { return {0x00, 0x00, 0x00, channel, 0x03}; }
constexpr FrameBytes mode(std::uint8_t code) { return {0x00, 0x00, 0x00, code, 0x0C}; }

// Builds a starting state by playing frames into a new receiver. A refused setup frame is recorded
// as a failure but does not stop the rest, since a function returning a value cannot use ASSERT.
ReceiverState after(const std::vector<FrameBytes>& frames) {
  ReceiverState state(Start);
  for (const FrameBytes& f : frames) {
    if (!actOnFrame(state, f).acted()) ADD_FAILURE() << "setup frame refused";
  }
  return state;
}

struct FrameCase {
  const char* name;
  std::vector<FrameBytes> setup;
  FrameBytes frame;
  std::uint32_t frequency;  // afterwards
  std::string note;         // empty: the frame acted
};

TEST(Receiver, EachFrameTunesOrIsRefusedFromTable) {
  // Out of range is treated in two ways. A set beyond the edges is ignored and the frequency
  // stays, while a 1 MHz step stops at the edge: 2'950'000 + 100'000 becomes 3'000'000. Going down
  // from 50'000 ends at 5'000, where a bare unsigned subtraction of 100'000 would wrap round.
  // Values between the edges and the edges themselves, 5'000 and 3'000'000, are accepted.
  const std::vector<FrameCase> cases{
      {"set 7050 kHz", {}, Set7050, 705'000, ""},
      {"set 14200 kHz", {Set7050}, Set14200, 1'420'000, ""},
      {"set uses all eight digits", {}, {0x99, 0x99, 0x99, 0x02, 0x0A}, 2'999'999, ""},
      {"set 30 MHz, the top edge", {}, {0x00, 0x00, 0x00, 0x03, 0x0A}, 3'000'000, ""},
      {"set 50 kHz, the bottom edge", {}, {0x00, 0x50, 0x00, 0x00, 0x0A}, 5'000, ""},
      {"bad BCD in P2 low nibble", {}, {0x00, 0x0A, 0x42, 0x01, 0x0A}, Start, "rejected: bad BCD"},
      {"bad BCD in P3 high nibble", {}, {0x00, 0x00, 0xA2, 0x01, 0x0A}, Start, "rejected: bad BCD"},
      {"bad BCD in P1", {}, {0x0F, 0x00, 0x42, 0x01, 0x0A}, Start, "rejected: bad BCD"},
      {"binary instead of BCD in P4", {}, {0x00, 0x00, 0x00, 0x1E, 0x0A}, Start, "rejected: bad BCD"},
      {"set 0 kHz is out of range", {}, {0x00, 0x00, 0x00, 0x00, 0x0A}, Start, "ignored: out of range 0"},
      {"set above 30 MHz is out of range", {}, {0x00, 0x01, 0x00, 0x03, 0x0A}, Start, "ignored: out of range 3000100"},
      {"up 1 MHz", {}, Up1MHz, 1'520'000, ""},
      {"down 1 MHz", {}, Down1MHz, 1'320'000, ""},
      {"up 1 MHz stops at 30 MHz", {Set29500}, Up1MHz, 3'000'000, ""},
      {"down 1 MHz stops at 50 kHz", {Set500}, Down1MHz, 5'000, ""},
      {"up 1 MHz without P3 = 1", {}, {0x00, 0x00, 0x00, 0x00, 0x07}, Start, "rejected: bad parameters"},
      {"down 1 MHz with P4 set", {}, {0x00, 0x00, 0x01, 0x01, 0x08}, Start, "rejected: bad parameters"},
      {"fine step up 10 Hz", {}, FineUp, 1'420'001, ""},
      {"fine step down 10 Hz", {}, FineDown, 1'419'999, ""},
      {"fine step with P4 = 2", {}, {0x00, 0x00, 0x00, 0x02, 0x8E}, Start, "rejected: bad parameters"},
      {"locked: set ignored", {Lock}, Set7050, Start, "ignored: dial locked"},
      {"locked: up ignored", {Lock}, Up1MHz, Start, "ignored: dial locked"},
      {"locked: down ignored", {Lock}, Down1MHz, Start, "ignored: dial locked"},
      {"locked: fine step ignored", {Lock}, FineUp, Start, "ignored: dial locked"},
      {"locked: recall ignored", {Set7050, store(5), Set14200, Lock}, recall(5), Start, "ignored: dial locked"},
      {"unlocked again: up tunes", {Lock, Unlock}, Up1MHz, 1'520'000, ""},
      {"lock with P4 = 2", {}, {0x00, 0x00, 0x00, 0x02, 0x04}, Start, "rejected: bad parameters"},
      {"recall a stored channel", {Set7050, store(5), Set14200}, recall(5), 705'000, ""},
      {"recall channel 52", {Set7050, store(52), Set14200}, recall(52), 705'000, ""},
      {"recall an empty channel", {}, recall(7), Start, "ignored: empty channel 7"},
      {"recall channel 0", {store(1)}, recall(0), Start, "ignored: invalid channel 0"},
      {"recall channel 53", {}, recall(53), Start, "ignored: invalid channel 53"},
      {"store to channel 53", {}, store(53), Start, "ignored: invalid channel 53"},
      {"store to channel 0", {}, store(0), Start, "ignored: invalid channel 0"},
      {"mode CW narrow", {}, mode(3), Start, ""},
      {"mode 7 does not exist", {}, mode(7), Start, "rejected: bad mode"},
      {"status update with a stray parameter", {}, {0x00, 0x00, 0x00, 0x01, 0x10}, Start, "rejected: bad parameters"},
      {"status update asking for the VFO data", {}, {0x00, 0x00, 0x00, 0x03, 0x10}, Start, "rejected: bad parameters"},
      {"operating data with P3 set", {}, {0x00, 0x00, 0x01, 0x02, 0x10}, Start, "rejected: bad parameters"},
      {"meter with P4 set", {}, {0x00, 0x00, 0x00, 0x01, 0xF7}, Start, "rejected: bad parameters"},
      {"meter with P1 set", {}, {0x01, 0x00, 0x00, 0x00, 0xF7}, Start, "rejected: bad parameters"},
      {"unknown opcode", {}, {0x00, 0x00, 0x00, 0x00, 0x99}, Start, "ignored: unknown opcode 99"},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverState state = after(c.setup);
    // Taken after the setup, so that only the frame under test can account for a difference.
    const std::vector<std::string> before = describeState(state);
    const FrameOutcome outcome = actOnFrame(state, c.frame);
    EXPECT_EQ(state.operating().frequency, c.frequency);
    EXPECT_EQ(outcome.note, c.note);
    // The frequency alone would not reveal a changed lock, mode or memory, so a refused frame is
    // held to the full description.
    if (!c.note.empty()) {
      EXPECT_EQ(describeState(state), before) << "a refused frame changed the state";
    }
  }
}

TEST(Receiver, RecallSwitchesToMemoryAndVfoOperationComesBack) {
  // Channel 12 receives 7050 kHz with mode 4, then the VFO is moved to 14200 kHz with mode 1. The
  // two records differ in both fields, so a mix-up shows.
  ReceiverState state = after({Set7050, mode(4), store(12), Set14200, mode(1)});
  ASSERT_EQ(state.memory(12), (ChannelRecord{705'000, 4}));

  ASSERT_TRUE(actOnFrame(state, recall(12)).acted());
  EXPECT_EQ(state.operation(), Operation::Memory);
  EXPECT_EQ(state.channel(), 12);
  EXPECT_EQ(state.operating(), (ChannelRecord{705'000, 4}));
  EXPECT_EQ(state.vfo(), (ChannelRecord{1'420'000, 1}));

  // Tuning a recalled channel moves the operating record only.
  ASSERT_TRUE(actOnFrame(state, FineUp).acted());
  EXPECT_EQ(state.operating().frequency, 705'001u);
  EXPECT_EQ(state.memory(12)->frequency, 705'000u);
  EXPECT_EQ(state.vfo().frequency, 1'420'000u);

  ASSERT_TRUE(actOnFrame(state, VfoOperation).acted());
  EXPECT_EQ(state.operation(), Operation::Vfo);
  // The tuned copy is dropped on leaving memory operation; what returns is the VFO record as it
  // was before the recall.
  EXPECT_EQ(state.operating(), (ChannelRecord{1'420'000, 1}));
}

TEST(Receiver, StoreCopiesTheOperatingRecordEvenInMemoryOperation) {
  // The second store happens after channel 1 has been recalled and moved up, so it saves 705'000 +
  // 100'000 = 805'000. Channel 1 and the VFO both stay at 705'000.
  ReceiverState state = after({Set7050, store(1), recall(1), Up1MHz, store(2)});
  EXPECT_EQ(state.memory(2), (ChannelRecord{805'000, 1}));
  EXPECT_EQ(state.memory(1), (ChannelRecord{705'000, 1}));
  EXPECT_EQ(state.vfo().frequency, 705'000u);
}

TEST(Receiver, OnlyAcceptedQueriesAskForAnAnswer) {
  ReceiverState state(Start);
  EXPECT_EQ(actOnFrame(state, StatusUpdate).answer, Answer::Status);
  // With this opcode P4 picks the answer: 0 asks for the status and 2 for the operating data,
  // while the 1 tried below is refused and gets none.
  EXPECT_EQ(actOnFrame(state, {0x00, 0x00, 0x00, 0x02, 0x10}).answer, Answer::OperatingData);
  EXPECT_EQ(actOnFrame(state, {0x00, 0x00, 0x00, 0x00, 0xF7}).answer, Answer::Meter);
  EXPECT_EQ(actOnFrame(state, {0x00, 0x00, 0x00, 0x80, 0xF7}).answer, Answer::None);
  EXPECT_EQ(actOnFrame(state, {0x00, 0x00, 0x00, 0x01, 0x10}).answer, Answer::None);
  // A frame that is carried out without being a query gets no answer either, so a sender learns
  // its effect only by asking.
  EXPECT_EQ(actOnFrame(state, Set7050).answer, Answer::None);
}

TEST(Receiver, PacingIsKeptAndNamesComeFromTheTable) {
  ReceiverState state(Start);
  const FrameOutcome outcome = actOnFrame(state, {0x00, 0x00, 0x00, 0x05, 0x0E});
  EXPECT_EQ(outcome.name, "pacing");
  EXPECT_EQ(state.paceMs(), 5);
  EXPECT_EQ(actOnFrame(state, Set7050).name, "set-frequency");
  // An opcode outside the table still gets a name, so an outcome can be reported whatever arrived.
  EXPECT_EQ(actOnFrame(state, {0x00, 0x00, 0x00, 0x00, 0x99}).name, "unknown");
}

TEST(StateReport, DescribesStateAndNamesWhatChanged) {
  ReceiverState state = after({Set7050, store(3), Lock});
  const std::vector<std::string> before = describeState(state);
  EXPECT_EQ(before, (std::vector<std::string>{"frequency 705000", "mode 1", "lock 1", "operation vfo", "channel 1",
                                              "vfo 705000 1", "pacing 0", "memory 3 705000 1"}));
  // Unlocking has to come first, as a locked receiver would ignore the recall and the channel
  // would not change.
  actOnFrame(state, Unlock);
  actOnFrame(state, recall(3));
  actOnFrame(state, mode(5));
  // Only lines that differ are listed, with their new values. The frequency is absent because
  // channel 3 holds the same 705'000, and the vfo line because mode 5 was set on the recalled
  // copy.
  EXPECT_EQ(stateChanges(before, describeState(state)),
            (std::vector<std::string>{"mode 5", "lock 0", "operation memory", "channel 3"}));
}

}  // namespace
}  // namespace frgcat::sim
