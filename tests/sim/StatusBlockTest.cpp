// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "sim/model/Receiver.h"
#include "sim/model/StatusBlock.h"

namespace frgcat::sim {
namespace {

// Checks the bytes that buildStatusBlock, buildOperatingData and buildMeterAnswer make. Except for
// the meter answer, the input is a ReceiverState, either fresh or changed by passing command
// frames to actOnFrame in order. In the 292-byte block, flags are at 0, the channel at 3, and
// five-byte records follow: operating at 4, VFO at 9, and channel n at 14 + (n - 1) * 5. slice()
// cuts such a piece out; offset plus size must stay within the block.
std::vector<std::uint8_t> slice(const StatusBlock& block, std::size_t offset, std::size_t size) {
  return {block.begin() + static_cast<std::ptrdiff_t>(offset),
          block.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

TEST(StatusBlock, FrequencyAtOffsetsFourToSixLeastSignificantFirst) {
  struct Case {
    std::uint32_t frequency;
    std::vector<std::uint8_t> bytes;
  };
  // The values have three different bytes where they can, so a wrong order shows: 2999999 is
  // 0x2DC6BF and becomes BF C6 2D.
  const std::vector<Case> cases{
      {1'420'000, {0xE0, 0xAA, 0x15}},
      {705'000, {0xE8, 0xC1, 0x0A}},
      {2'999'999, {0xBF, 0xC6, 0x2D}},
      {5'000, {0x88, 0x13, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    const StatusBlock block = buildStatusBlock(ReceiverState(c.frequency));
    EXPECT_EQ(block.size(), 292u);
    EXPECT_EQ(slice(block, 4, 3), c.bytes);
    EXPECT_EQ(block[7], ReceiverState::kStartMode);
    EXPECT_EQ(slice(block, 9, 3), c.bytes) << "the VFO record follows the operating record";
  }
}

TEST(StatusBlock, RecordsFlagsAndChannelFollowTheState) {
  ReceiverState state(1'420'000);
  // The order matters: both channels are stored at 7050 kHz before the VFO moves to 14200, so the
  // recalled record and the VFO record differ in the block. Channel numbers are plain binary (0x34
  // is 52), while frequencies are packed decimal.
  for (const FrameBytes& f : std::vector<FrameBytes>{
           {0x00, 0x50, 0x70, 0x00, 0x0A},  // 7050 kHz
           {0x00, 0x00, 0x00, 0x05, 0x0C},  // AM narrow
           {0x00, 0x00, 0x00, 0x01, 0x03},  // store in 1
           {0x00, 0x00, 0x00, 0x34, 0x03},  // store in 52
           {0x00, 0x00, 0x42, 0x01, 0x0A},  // 14200 kHz
           {0x00, 0x00, 0x00, 0x34, 0x02},  // recall 52
           {0x00, 0x00, 0x00, 0x01, 0x04},  // lock
       })
    ASSERT_TRUE(actOnFrame(state, f).acted());

  const StatusBlock block = buildStatusBlock(state);
  EXPECT_EQ(block[0], status::kLockedFlag | status::kMemoryFlag);
  EXPECT_EQ(block[3], 52);
  // AM narrow reads back as AM (3) with bit 6 of the flags.
  const std::vector<std::uint8_t> record7050{0xE8, 0xC1, 0x0A, 0x03, 0x40};
  EXPECT_EQ(slice(block, 4, 5), record7050) << "operating: the recalled channel";
  EXPECT_EQ(slice(block, 9, 5), (std::vector<std::uint8_t>{0xE0, 0xAA, 0x15, 0x03, 0x40})) << "VFO";
  EXPECT_EQ(slice(block, 14, 5), record7050) << "channel 1";
  // The last channel record ends at 269 + 5 = 274, just where the 18 bytes of clock and timers
  // begin.
  EXPECT_EQ(slice(block, 14 + 51 * 5, 5), record7050) << "channel 52";
  EXPECT_EQ(slice(block, 19, 5), std::vector<std::uint8_t>(5, 0)) << "empty channel 2";
  EXPECT_EQ(slice(block, 274, 18), std::vector<std::uint8_t>(18, 0)) << "clock and timers";
}

// Starts at 14200.00 kHz and applies the frames in order. A refused frame is reported without
// stopping, since a function that returns a value can't use ASSERT.
ReceiverState stateAfter(const std::vector<FrameBytes>& frames) {
  ReceiverState state(1'420'000);
  for (const FrameBytes& f : frames)
    if (!actOnFrame(state, f).acted()) ADD_FAILURE() << "setup frame refused";
  return state;
}

// Builds the frame that sets a mode: the code goes in the fourth byte, before the 0C.
constexpr FrameBytes mode(std::uint8_t code) { return {0x00, 0x00, 0x00, code, 0x0C}; }

TEST(StatusBlock, EachModeFrameCodeReadsBackAsModeAndFilterFlags) {
  struct Case {
    std::uint8_t setCode;
    std::uint8_t modeByte;
    std::uint8_t flags;
  };
  const std::vector<Case> cases{
      {0, 0x00, 0x00},  // LSB
      {1, 0x01, 0x00},  // USB
      {2, 0x02, 0x00},  // CW wide
      {3, 0x02, 0x80},  // CW narrow
      {4, 0x03, 0x00},  // AM wide
      {5, 0x03, 0x40},  // AM narrow
      {6, 0x04, 0x00},  // FM
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.setCode});
    // The second frame stores the mode just set in channel 9, so one block shows it in all three
    // kinds of record.
    const StatusBlock block = buildStatusBlock(stateAfter({mode(c.setCode), {0x00, 0x00, 0x00, 0x09, 0x03}}));
    const std::vector<std::uint8_t> record{0xE0, 0xAA, 0x15, c.modeByte, c.flags};
    EXPECT_EQ(slice(block, 4, 5), record) << "operating";
    EXPECT_EQ(slice(block, 9, 5), record) << "VFO";
    EXPECT_EQ(slice(block, 14 + 8 * 5, 5), record) << "channel 9";
    const OperatingDataBytes data = buildOperatingData(stateAfter({mode(c.setCode)}));
    // The operating record starts at offset 1 here and is nine bytes long, so its mode is at 7 and
    // its flags are at 9, unlike the five-byte records of the block.
    EXPECT_EQ(data[7], c.modeByte);
    EXPECT_EQ(data[9], c.flags);
  }
}

TEST(OperatingData, FlagThenOperatingRecordThenVfoRecord) {
  // VFO operation at 14200.00 kHz USB: both records the same.
  EXPECT_EQ(buildOperatingData(ReceiverState(1'420'000)),
            (OperatingDataBytes{0x00,                                                  //
                                0x00, 0xE0, 0xAA, 0x15, 0x00, 0x00, 0x01, 0x00, 0x00,  //
                                0x00, 0xE0, 0xAA, 0x15, 0x00, 0x00, 0x01, 0x00, 0x00}));
  // Channel 7 at 7050.00 kHz CW narrow recalled and fine-stepped, the VFO
  // left at 14200.00 kHz AM wide.
  const ReceiverState memory = stateAfter({{0x00, 0x50, 0x70, 0x00, 0x0A},
                                           mode(3),
                                           {0x00, 0x00, 0x00, 0x07, 0x03},
                                           {0x00, 0x00, 0x42, 0x01, 0x0A},
                                           mode(4),
                                           {0x00, 0x00, 0x00, 0x07, 0x02},
                                           {0x00, 0x00, 0x00, 0x00, 0x8E}});
  // The final 8E frame raises the recalled channel by one unit, from 705000 (0x0AC1E8) to 705001
  // (0x0AC1E9). The VFO record keeps its own frequency and mode.
  EXPECT_EQ(buildOperatingData(memory),
            (OperatingDataBytes{0x01,                                                  //
                                0x00, 0xE9, 0xC1, 0x0A, 0x00, 0x00, 0x02, 0x00, 0x80,  //
                                0x00, 0xE0, 0xAA, 0x15, 0x00, 0x00, 0x03, 0x00, 0x00}));
}

TEST(MeterAnswer, ValueFourTimesThenTheConstantByte) {
  // The ending F7 does not depend on the value, as the three levels show.
  EXPECT_EQ(buildMeterAnswer(0x00), (MeterBytes{0x00, 0x00, 0x00, 0x00, 0xF7}));
  EXPECT_EQ(buildMeterAnswer(0x80), (MeterBytes{0x80, 0x80, 0x80, 0x80, 0xF7}));
  EXPECT_EQ(buildMeterAnswer(0xF0), (MeterBytes{0xF0, 0xF0, 0xF0, 0xF0, 0xF7}));
}

}  // namespace
}  // namespace frgcat::sim
