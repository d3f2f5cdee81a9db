#include "sim/StatusBlock.h"

#include <gtest/gtest.h>

#include <vector>

#include "sim/Receiver.h"

namespace frgcat::sim {
namespace {

std::vector<std::uint8_t> slice(const StatusBlock& block, std::size_t offset, std::size_t size) {
  return {block.begin() + static_cast<std::ptrdiff_t>(offset),
          block.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

TEST(StatusBlock, FrequencyAtOffsetsFourToSixLeastSignificantFirst) {
  struct Case {
    std::uint32_t frequency;
    std::vector<std::uint8_t> bytes;
  };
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
    EXPECT_EQ(block[7], ReceiverState::StartMode);
    EXPECT_EQ(slice(block, 9, 3), c.bytes) << "the VFO record follows the operating record";
  }
}

TEST(StatusBlock, RecordsFlagsAndChannelFollowTheState) {
  ReceiverState state(1'420'000);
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
  EXPECT_EQ(block[0], status::LockedFlag | status::MemoryFlag);
  EXPECT_EQ(block[3], 52);
  const std::vector<std::uint8_t> record7050{0xE8, 0xC1, 0x0A, 0x05, 0x00};
  EXPECT_EQ(slice(block, 4, 5), record7050) << "operating: the recalled channel";
  EXPECT_EQ(slice(block, 9, 5), (std::vector<std::uint8_t>{0xE0, 0xAA, 0x15, 0x05, 0x00})) << "VFO";
  EXPECT_EQ(slice(block, 14, 5), record7050) << "channel 1";
  EXPECT_EQ(slice(block, 14 + 51 * 5, 5), record7050) << "channel 52";
  EXPECT_EQ(slice(block, 19, 5), std::vector<std::uint8_t>(5, 0)) << "empty channel 2";
  EXPECT_EQ(slice(block, 274, 18), std::vector<std::uint8_t>(18, 0)) << "clock and timers";
}

}  // namespace
}  // namespace frgcat::sim
