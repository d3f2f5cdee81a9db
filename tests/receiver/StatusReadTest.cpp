// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "core/RunTimeError.h"
#include "receiver/Receiver.h"
#include "support/FakeLine.h"

namespace frgcat {
namespace {

using Bytes = std::vector<std::uint8_t>;
const Bytes kStatusRequest = {0x00, 0x00, 0x00, 0x00, 0x10, 0x0D};

// Each byte is three more than the one before, modulo 256, so values repeat only after 256 bytes.
// A block stored one place off therefore fails at every offset.
Bytes numberedBlock(int size) {
  Bytes block;
  for (int i = 0; i < size; ++i) block.push_back(static_cast<std::uint8_t>(i * 3 + 1));
  return block;
}

class StatusReadTest : public ::testing::Test, protected testing::FakeLine {
 protected:
  Receiver receiver{link};
};

TEST_F(StatusReadTest, ReopensRequestsAndStoresTheBlockInArrivalOrder) {
  // The link is opened beforehand so that the reopening can be counted: this open and the one
  // inside readStatusBlock() make two, with one close between them.
  link.openLink();
  device.arrive({0xEE, 0xEE});  // left over from before: must not become position 1
  Bytes block = numberedBlock(StatusBlock::kSize);
  block.push_back(0x99);  // beyond the block: stays unread
  device.answer(kStatusRequest, block);

  const StatusBlock status = receiver.readStatusBlock();

  EXPECT_EQ(device.written(), kStatusRequest);
  EXPECT_EQ(device.opens(), 2);
  EXPECT_EQ(device.closes(), 1);
  EXPECT_TRUE(link.isOpen());
  for (int offset = 0; offset < StatusBlock::kSize; ++offset) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(status.bytes[static_cast<std::size_t>(offset)], block[static_cast<std::size_t>(offset)]);
  }
  // The extra byte can still be read, so the read took exactly the block size and left the link
  // open with its input intact.
  EXPECT_EQ(link.readByte(), 0x99);
}

TEST_F(StatusReadTest, AShortBlockEndsInDeviceTimeout) {
  // The answer stops after 100 bytes, fewer than the block needs, so the read has to give up
  // instead of returning a partly filled block.
  device.answer(kStatusRequest, numberedBlock(100));
  try {
    receiver.readStatusBlock();
    FAIL() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kDeviceTimeout);
  }
  // All 100 were taken in order of arrival: nothing of them is left unread.
  EXPECT_THROW(link.readByte(0), RunTimeError);
}

}  // namespace
}  // namespace frgcat
