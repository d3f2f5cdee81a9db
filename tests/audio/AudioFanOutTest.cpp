// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "audio/AudioFanOut.h"
#include "audio/AudioMessage.h"

namespace frgcat {
namespace {

// Checks the fan-out's queue for each listener and the byte layout of the message built from a
// frame. Frames carry a small number as their capture time, so a test can tell by `captureUs`
// which frame came out and in what order. A push reaches the listeners present at that moment, and
// `next` takes from one listener's queue without touching another's.
AudioFrame frameAt(std::int64_t us) { return AudioFrame{us, {0xAB, 0xCD}}; }

TEST(AudioFanOut, ASlowListenerLosesItsOldestFramesAndNoOneElses) {
  int pushes = 0;
  AudioFanOut fanOut([&pushes] { ++pushes; });
  const auto slow = fanOut.add();
  const auto quick = fanOut.add();
  for (int k = 0; k < 40; ++k) {
    fanOut.push(frameAt(k));
    // The quick listener empties its queue after every push, so it never reaches the limit while
    // the slow one overflows.
    ASSERT_EQ(fanOut.next(quick)->captureUs, k);
  }
  EXPECT_EQ(pushes, 40);
  EXPECT_EQ(fanOut.queued(slow), AudioFanOut::kMaxQueued);
  // With one queue full, each further push costs the oldest frame, so the first one left is number
  // 40 - `kMaxQueued`.
  EXPECT_EQ(fanOut.dropped(slow), 40 - AudioFanOut::kMaxQueued);
  EXPECT_EQ(fanOut.dropped(quick), 0u);
  // What is left is the newest, in order.
  for (std::int64_t k = 40 - std::int64_t(AudioFanOut::kMaxQueued); k < 40; ++k)
    EXPECT_EQ(fanOut.next(slow)->captureUs, k);
  EXPECT_EQ(fanOut.next(slow), nullptr);
}

TEST(AudioFanOut, OneFrameIsSharedAndAListenerGoneIsForgotten) {
  AudioFanOut fanOut;
  fanOut.push(frameAt(1));  // nobody: dropped at once
  const auto a = fanOut.add();
  const auto b = fanOut.add();
  fanOut.push(frameAt(2));
  const auto fromA = fanOut.next(a);
  // Comparing pointers, not contents, proves that both queues hold the same frame object.
  EXPECT_EQ(fromA.get(), fanOut.next(b).get());
  fanOut.remove(a);
  // Removing a listener twice must be harmless.
  fanOut.remove(a);
  fanOut.push(frameAt(3));
  EXPECT_EQ(fanOut.listeners(), 1u);
  EXPECT_EQ(fanOut.next(a), nullptr);
  EXPECT_EQ(fanOut.queued(a), 0u);
  EXPECT_EQ(fanOut.next(b)->captureUs, 3);
}

TEST(AudioMessage, TypeThenTheTwoTimesLittleEndianThenThePacket) {
  // Each byte of the two times is different, so a swapped order or a mixed-up field shows: 1 type
  // byte, 8 and 8 for the times, 3 of packet, 20 in all.
  const AudioFrame frame{0x0102030405060708, {0xAA, 0xBB, 0xCC}};
  EXPECT_EQ(audioMessage(frame, 0x1112131415161718),
            (std::vector<std::uint8_t>{0x01, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x18,
                                       0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11, 0xAA, 0xBB, 0xCC}));
}

}  // namespace
}  // namespace frgcat
