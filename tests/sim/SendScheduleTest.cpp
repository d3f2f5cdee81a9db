// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "sim/model/SendSchedule.h"

namespace frgcat::sim {
namespace {

// Checks when SendSchedule lets queued bytes go by asking it about chosen instants, with no real
// waiting. Blocks are enqueued at times counted from T0, then due() is compared with the bytes
// that should have left by then. due() only looks, so it can be asked again and again; take()
// removes bytes and so moves the deadline nextDueNs() gives. The constructor's flag chooses
// between line timing (false) and no timing (true).
constexpr std::int64_t T0 = 5'000'000'000;

// The values count up from 0 and wrap after 255, so in a short block a byte's value is its
// position.
std::vector<std::uint8_t> block(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

TEST(SendSchedule, BytesLeaveElevenBitTimesApartAt4800) {
  SendSchedule schedule(false);
  schedule.enqueue(block(292), T0);
  struct Case {
    std::int64_t afterNs;
    std::size_t due;
  };
  // Byte k is due at k * 11 / 4800 s: 2291666 ns, the last (k = 291) at 666875000 ns.
  for (const Case& c :
       std::vector<Case>{{-1, 0}, {0, 1}, {2'291'665, 1}, {2'291'666, 2}, {666'874'999, 291}, {666'875'000, 292}}) {
    SCOPED_TRACE(c.afterNs);
    EXPECT_EQ(schedule.due(T0 + c.afterNs).size(), c.due);
  }
  EXPECT_EQ(schedule.nextDueNs(), T0);
}

TEST(SendSchedule, TakenBytesLeaveAndTheNextDeadlineMoves) {
  SendSchedule schedule(false);
  schedule.enqueue(block(4), T0);
  schedule.take(2);
  EXPECT_EQ(schedule.due(T0 + 1'000'000'000), (std::vector<std::uint8_t>{2, 3}));
  EXPECT_EQ(schedule.nextDueNs(), T0 + 4'583'333) << "2 * 11 / 4800 s, not twice a rounded byte time";
  // Only two bytes are left; taking more than that empties the schedule.
  schedule.take(10);
  EXPECT_TRUE(schedule.empty());
  EXPECT_FALSE(schedule.nextDueNs());
}

TEST(SendSchedule, AnAnswerQueuedMidBlockWaitsForTheLineToBeFree) {
  SendSchedule schedule(false);
  schedule.enqueue(block(10), T0);
  schedule.enqueue(std::vector<std::uint8_t>{0xEE}, T0 + 1'000'000);
  // Ten bytes hold the line for 22916666 ns, well past the 1 ms at which the answer is queued.
  const std::int64_t lineFree = T0 + 10 * 11 * 1'000'000'000LL / 4800;
  EXPECT_EQ(schedule.due(lineFree - 1).size(), 10u);
  EXPECT_EQ(schedule.due(lineFree).back(), 0xEE);
  // Long after the line fell idle, a new answer starts at once.
  schedule.take(11);
  schedule.enqueue(std::vector<std::uint8_t>{0x01}, T0 + 9'000'000'000);
  EXPECT_EQ(schedule.nextDueNs(), T0 + 9'000'000'000);
}

TEST(SendSchedule, PacingAddsItsDelayToEveryByte) {
  SendSchedule schedule(false);
  schedule.enqueue(block(3), T0, 10);
  EXPECT_EQ(schedule.due(T0 + 2'291'666 + 10'000'000 - 1).size(), 1u);
  EXPECT_EQ(schedule.due(T0 + 2'291'666 + 10'000'000).size(), 2u);
}

TEST(SendSchedule, FastSendsEverythingAtOnce) {
  SendSchedule schedule(true);
  // Neither the 50 ms pacing nor the line time counts here: 292 + 16 bytes are due at T0 itself.
  schedule.enqueue(block(292), T0, 50);
  schedule.enqueue(block(16), T0);
  EXPECT_EQ(schedule.due(T0).size(), 308u);
}

}  // namespace
}  // namespace frgcat::sim
