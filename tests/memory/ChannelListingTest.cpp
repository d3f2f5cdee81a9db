// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "BlockRecords.h"
#include "memory/ChannelListing.h"

namespace frgcat {
namespace {

using testing::putRecord;

TEST(ChannelListing, MarksTheVfoInVfoOperationAndTheChannelInMemoryOperation) {
  StatusBlock block;
  putRecord(block, 9, 1420000, 1, 0);
  putRecord(block, 14, 705000, 0, 0);              // channel 1
  putRecord(block, 14 + 5 * 11, 941000, 3, 0x40);  // channel 12
  // Offset 14 + 5 * 51 = 269. A listing shows an unknown mode as ?7 with its frequency, where the
  // channel file refuses such a record.
  putRecord(block, 14 + 5 * 51, 2960000, 7, 0);    // channel 52, a mode byte frgcat does not know
  // Channel 12 is selected, yet the block is in VFO operation, so the mark belongs on the VFO row.
  block.bytes[3] = 12;
  EXPECT_EQ(formatChannelListing(block),
            "Channel  Frequency (kHz)  Mode  Filter\n"
            "      1          7050.00  LSB   wide\n"
            "     12          9410.00  AM    narrow\n"
            "     52         29600.00  ?7    ?\n"
            "    VFO         14200.00  USB   wide    current\n");
  // Only the operation changes here; the selected channel was set above, and the mark moves from
  // the VFO to it.
  block.bytes[0] = 0x02;  // memory operation
  EXPECT_EQ(formatChannelListing(block),
            "Channel  Frequency (kHz)  Mode  Filter\n"
            "      1          7050.00  LSB   wide\n"
            "     12          9410.00  AM    narrow  current\n"
            "     52         29600.00  ?7    ?\n"
            "    VFO         14200.00  USB   wide\n");
}

}  // namespace
}  // namespace frgcat
