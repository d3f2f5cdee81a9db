/*
 * Checks reading a status block over a CatLink against a scripted device and a fake clock. The
 * device answers the six-byte request with a numbered block, and readStatusSnapshot() must reopen
 * the link, send the request and store the bytes by position, counted from 1. A second test cuts
 * the answer short to get a timeout.
 */
#include "link/StatusSnapshot.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/RunTimeError.h"
#include "support/FakeClock.h"
#include "support/FakeSerialDevice.h"

namespace frgcat {
namespace {

using Bytes = std::vector<std::uint8_t>;
const Bytes kStatusRequest = {0x00, 0x00, 0x00, 0x00, 0x10, 0x0D};

// Neighbouring values differ by 3 modulo 256, so a shifted or swapped position is noticed.
Bytes numberedBlock(int size) {
  Bytes block;
  for (int i = 0; i < size; ++i) block.push_back(static_cast<std::uint8_t>(i * 3 + 1));
  return block;
}

class StatusSnapshotTest : public ::testing::Test {
 protected:
  testing::FakeClock clock;
  testing::FakeSerialDevice device{clock};
  Trace trace;
  CatLink link{device, clock, trace};
  StatusSnapshot snapshot;
};

TEST_F(StatusSnapshotTest, ReopensRequestsAndStoresTheBlockInArrivalOrder) {
  link.openLink();
  device.arrive({0xEE, 0xEE});  // left over from before: must not become position 1
  Bytes block = numberedBlock(StatusSnapshot::Size);
  block.push_back(0x99);  // beyond the block: stays unread
  device.answer(kStatusRequest, block);

  readStatusSnapshot(link, snapshot);

  EXPECT_EQ(device.written(), kStatusRequest);
  // One open is the test's own, the other comes from the reopening that drops the stale 0xEE
  // bytes.
  EXPECT_EQ(device.opens(), 2);
  EXPECT_EQ(device.closes(), 1);
  EXPECT_TRUE(link.isOpen());
  for (int position = 1; position <= StatusSnapshot::Size; ++position) {
    SCOPED_TRACE(position);
    EXPECT_EQ(snapshot.at(position), block[static_cast<std::size_t>(position - 1)]);
  }
  EXPECT_EQ(link.readByte(), 0x99);
}

TEST_F(StatusSnapshotTest, AShortBlockEndsInDeviceTimeout) {
  device.answer(kStatusRequest, numberedBlock(100));
  try {
    readStatusSnapshot(link, snapshot);
    FAIL() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::DeviceTimeout);
  }
  // Bytes that came before the timeout are kept: position 100 holds 99 * 3 + 1 = 298, which is 42
  // in eight bits. Position 101 never arrived and reads 0.
  EXPECT_EQ(snapshot.at(100), numberedBlock(100)[99]);
  EXPECT_EQ(snapshot.at(101), 0);
}

}  // namespace
}  // namespace frgcat
