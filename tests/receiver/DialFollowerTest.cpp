// SPDX-License-Identifier: GPL-3.0-or-later
// Following the dial on a fake line: when each read goes out, what reaches
// the live state, and how a silent receiver is backed off from.
#include <gtest/gtest.h>

#include <vector>

#include "receiver/DialFollower.h"
#include "support/FakeLine.h"

namespace frgcat {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Steps a DialFollower through time on a fake clock and a fake line, and checks which requests
// went out and what LiveState then holds. A test asks watch for the next deadline, moves the clock
// and calls serve; a full round takes two serves, the operating data first and the meter second.
// Failed reads mark the live state as unanswered and lengthen the follower's delay. The last test
// uses LiveState alone, with times given by hand.
const Bytes kOperatingRequest{0x00, 0x00, 0x00, 0x02, 0x10};
const Bytes kMeterRequest{0x00, 0x00, 0x00, 0x00, 0xF7};
// 7 050.00 kHz, LSB.
const Bytes kOperatingAnswer{0x00, 0x00, 0xE8, 0xC1, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

class DialFollowerTest : public ::testing::Test, protected testing::FakeLine {
 protected:
  // One wait of the menu with no key: the follower's deadline, then its serve.
  void waitOnce() {
    std::vector<pollfd> fds;
    // The follower waits on time alone, so it adds no descriptors. A step is at most 100 ms, so a
    // deadline of 5000 ms takes many calls, and the serves before it must send nothing.
    const int due = follower.watch(fds, clock.nowMs());
    EXPECT_TRUE(fds.empty());
    clock.advance(std::min(due, 100));
    follower.serve({}, clock.nowMs());
  }
  int requests(const Bytes& request) const {
    const Bytes& w = device.written();
    int n = 0;
    // Compares the request at every offset of all bytes written so far, so the count covers the
    // whole test and not just the last serve.
    for (std::size_t i = 0; i + request.size() <= w.size(); ++i)
      n += std::equal(request.begin(), request.end(), w.begin() + static_cast<std::ptrdiff_t>(i));
    return n;
  }

  // The follower is declared last because it is built from the receiver and the live state. Its
  // first read is due 200 ms after construction.
  Receiver receiver{link};
  LiveState live;
  DialFollower follower{receiver, live, clock, 200, clock.nowMs()};
};

TEST_F(DialFollowerTest, ReadsTheOperatingDataOnceAPeriodAndTheMeterAfterIt) {
  device.answer(kOperatingRequest, kOperatingAnswer);
  device.answer(kMeterRequest, {0x42, 0x42, 0x42, 0x42, 0x00});
  const std::int64_t start = clock.nowMs();
  std::vector<pollfd> fds;
  EXPECT_EQ(follower.watch(fds, start), 200);
  follower.serve({}, start + 150);  // not due: nothing sent
  EXPECT_TRUE(device.written().empty());

  clock.advance(200);
  follower.serve({}, clock.nowMs());
  EXPECT_EQ(device.written(), kOperatingRequest);  // the meter waits for the next look at the keys
  // Still 0 right after a read: the meter half of the round is due at once.
  EXPECT_EQ(follower.watch(fds, clock.nowMs()), 0);
  ASSERT_TRUE(live.latestOperating());
  EXPECT_EQ(live.latestOperating()->operating.frequency, 705'000u);
  EXPECT_TRUE(live.takeChanged());
  follower.serve({}, clock.nowMs());
  EXPECT_EQ(live.latestMeter(), MeterReading{0x42});
  EXPECT_TRUE(link.isOpen());

  // Clears the change made by the first meter reading, so that the check at the end sees only the
  // later rounds.
  live.takeChanged();
  while (clock.nowMs() < start + 1000) waitOnce();
  // Rounds at 200, 400, 600, 800 and 1000 ms.
  EXPECT_EQ(requests(kOperatingRequest), 5);
  // One fewer than the operating reads: the loop ends with the serve at 1000 ms, and the fifth
  // meter read would need one more.
  EXPECT_EQ(requests(kMeterRequest), 4);
  EXPECT_FALSE(live.takeChanged());  // the same answers change nothing
}

TEST_F(DialFollowerTest, GivenAFreshnessAYoungEnoughReadingLeavesItsReadOut) {
  DialFollower sparing{receiver, live, clock, 200, clock.nowMs(), 150};
  device.answer(kMeterRequest, {0x42, 0x42, 0x42, 0x42, 0x00});
  clock.advance(200);
  // Read for a network client: the operating data 150 ms ago, the meter 151.
  live.setOperating(OperatingData{}, clock.nowMs() - 150);
  // An age equal to the freshness still counts as young, so 150 ms spares the operating read and
  // 151 ms does not spare the meter's.
  live.setMeter(MeterReading{0x30}, clock.nowMs() - 151);
  sparing.serve({}, clock.nowMs());
  // A read that is left out still uses up its serve; the meter's turn comes with the next one.
  EXPECT_TRUE(device.written().empty());
  sparing.serve({}, clock.nowMs());
  EXPECT_EQ(device.written(), kMeterRequest);
  EXPECT_EQ(live.latestMeter(), MeterReading{0x42});
}

TEST_F(DialFollowerTest, ASilentReceiverIsAskedLessOftenUpToFiveSecondsAndComesBack) {
  std::vector<std::int64_t> asked;
  std::size_t seen = 0;
  const std::int64_t start = clock.nowMs();
  while (clock.nowMs() < start + 30'000) {
    waitOnce();
    if (requests(kOperatingRequest) > static_cast<int>(seen)) {
      seen = static_cast<std::size_t>(requests(kOperatingRequest));
      // Noted after the serve, so each time includes the wait for the missing answer. A gap is
      // then one back-off and the next wait, as in 400 + 500 = 900.
      asked.push_back(clock.nowMs());
    }
  }
  EXPECT_FALSE(live.answering());
  ASSERT_GE(asked.size(), 6u);
  std::vector<std::int64_t> gaps;
  for (std::size_t i = 1; i < asked.size(); ++i) gaps.push_back(asked[i] - asked[i - 1]);
  // Each gap: the 500 ms the read waited, then the back-off of 400, 800, 1600, 3200, 5000 ms.
  const std::int64_t expected[] = {900, 1300, 2100, 3700, 5500, 5500};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(static_cast<double>(gaps[i]), static_cast<double>(expected[i]), 20.0);
  }

  device.answer(kOperatingRequest, kOperatingAnswer);
  device.answer(kMeterRequest, {0x10, 0x10, 0x10, 0x10, 0x00});
  // Drops the change raised by the silence, so that the flag below can only come from the
  // receiver's return.
  live.takeChanged();
  while (!live.answering() && clock.nowMs() < start + 40'000) waitOnce();
  EXPECT_TRUE(live.answering());
  EXPECT_TRUE(live.takeChanged());
  // One good round brings back the normal period at once, not in steps.
  EXPECT_EQ(follower.delayMs(), 200);
}

TEST_F(DialFollowerTest, MeterCopiesThatDifferAreAFailedReadNotAnError) {
  device.answer(kOperatingRequest, kOperatingAnswer);
  // The second of the four copies differs. The operating read before it succeeds, so this is the
  // first failure and the delay doubles once, to 400.
  device.answer(kMeterRequest, {0x42, 0x43, 0x42, 0x42, 0x00});
  clock.advance(200);
  follower.serve({}, clock.nowMs());
  EXPECT_NO_THROW(follower.serve({}, clock.nowMs()));
  EXPECT_FALSE(live.answering());
  EXPECT_FALSE(live.latestMeter());
  EXPECT_EQ(follower.delayMs(), 400);
}

TEST(LiveStateTest, ChangesRaiseTheFlagAndOldValuesAreRefusedByAge) {
  LiveState live;
  EXPECT_FALSE(live.takeChanged());
  OperatingData data;
  data.operating.frequency = 1'420'000;
  live.setOperating(data, 1000);
  EXPECT_TRUE(live.takeChanged());
  // Asking clears the flag, so each change is reported once.
  EXPECT_FALSE(live.takeChanged());
  live.setOperating(data, 1200);
  EXPECT_FALSE(live.takeChanged());
  data.operating.modeByte = 1;
  live.setOperating(data, 1400);
  EXPECT_TRUE(live.takeChanged());
  // The last set was at 1400: at 1900 its age is 500 and still allowed, at 1901 it is one too old.
  EXPECT_TRUE(live.operating(1900, 500));
  EXPECT_FALSE(live.operating(1901, 500));
  // No meter value has been set yet, so even a very generous age yields nothing.
  EXPECT_FALSE(live.meter(1000, 100'000));
  live.setMeter(MeterReading{7}, 1500);
  EXPECT_TRUE(live.takeChanged());
  live.setUnanswered();
  EXPECT_TRUE(live.takeChanged());
  EXPECT_FALSE(live.answering());
  EXPECT_EQ(live.latestMeter(), MeterReading{7});  // kept, marked
  EXPECT_FALSE(live.meter(1500, 100'000)) << "but not served";
  // The age would be 0 here; it is the missing answer that withholds the value.
  EXPECT_FALSE(live.operating(1400, 500));
  live.setMeter(MeterReading{7}, 1600);
  EXPECT_TRUE(live.takeChanged());  // answering again is a change
}

}  // namespace
}  // namespace frgcat
