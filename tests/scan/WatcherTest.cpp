// SPDX-License-Identifier: GPL-3.0-or-later
// The watch on the simulated receiver and the test clock: rounds on the wall
// clock, the frames of a visit, a receiver that goes away and comes back, an
// end asked between visits, and the receiver put back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory/ChannelFile.h"
#include "receiver/ReceiverLine.h"
#include "scan/Watcher.h"
#include "support/SimulatedReceiverDevice.h"

namespace frgcat {
namespace {

using testing::FakeClock;
using testing::SimulatedReceiverDevice;

// The wall clock moves with the test clock: sleeping on one moves both.
class FakeWallClock final : public WallClock {
 public:
  FakeWallClock(const FakeClock& clock, std::int64_t utcAtStart) : clock_(clock), offset_(utcAtStart - clock.nowMs()) {}
  std::int64_t utcMs() const override { return clock_.nowMs() + offset_; }

 private:
  const FakeClock& clock_;
  std::int64_t offset_;
};

// 2026-12-31 18:00:17.300 UTC.
constexpr std::int64_t kStartMs = 1'798'740'000'000 + 17'300;

WatchCommand watchOf(std::vector<std::uint32_t> frequencies, int every, std::int64_t forSeconds) {
  WatchCommand command;
  command.form = WatchCommand::Form::Frequencies;
  command.frequencies = std::move(frequencies);
  command.everySeconds = every;
  command.forSeconds = forSeconds;
  return command;
}

struct WatcherTest : ::testing::Test {
  FakeClock clock;
  FakeWallClock wall{clock, kStartMs};
  SimulatedReceiverDevice device{clock};
  Trace trace;
  CatLink link{device, clock, trace, line::kLineSettings};
  Receiver receiver{link, LineEnds::None};
  std::vector<WatchRow> rows;
  WatchHooks hooks;

  WatcherTest() {
    device.stations = {{500'000, 100, 200}};
    device.plainMeter = 10;
    device.state.preset(3, {941'000, 5});
    hooks.row = [this](const WatchRow& row) {
      rows.push_back(row);
      return true;
    };
  }
  std::vector<std::string> rowTimes() const {
    std::vector<std::string> times;
    for (const WatchRow& row : rows) times.push_back(utcText(row.utcMs) + " " + std::to_string(row.frequency / 100));
    return times;
  }
};

TEST_F(WatcherTest, RoundsKeepToTheWallClockAndTheReceiverIsPutBack) {
  const auto before = device.state;
  std::int64_t first = 0;
  hooks.firstRound = [&](std::int64_t utcMs) { first = utcMs; };
  Watcher watcher(receiver, clock, wall, watchOf({500'000, 1'000'000}, 10, 35), hooks);
  const WatchOutcome outcome = watcher.run();
  EXPECT_EQ(outcome.result, WatchOutcome::Result::Done);
  EXPECT_EQ(utcText(first), "2026-12-31T18:00:20Z");
  // 18:00:17.3 plus 35 s ends before 18:00:52.3: rounds at :20, :30, :40 and :50.
  EXPECT_EQ(rowTimes(), (std::vector<std::string>{"2026-12-31T18:00:20Z 5000", "2026-12-31T18:00:20Z 10000",
                                                  "2026-12-31T18:00:30Z 5000", "2026-12-31T18:00:30Z 10000",
                                                  "2026-12-31T18:00:40Z 5000", "2026-12-31T18:00:40Z 10000",
                                                  "2026-12-31T18:00:50Z 5000", "2026-12-31T18:00:50Z 10000"}));
  EXPECT_EQ(rows[0].meter, 200);
  EXPECT_EQ(rows[1].meter, 10);
  // Each round starts on its second, not after the last round's time.
  EXPECT_GE(rows[2].utcMs - rows[0].utcMs, 10'000 - 100);
  EXPECT_LE(rows[2].utcMs - rows[0].utcMs, 10'000 + 100);
  EXPECT_EQ(outcome.putBack.done, (std::vector<std::string>{"frequency 14200.00 kHz"}));
  EXPECT_EQ(device.state.vfo(), before.vfo());
  // A visit is its frequency frame, the dwell and the meter request.
  const std::vector<std::string>& frames = device.frames();
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames[0], "00 00 00 00 10");
  EXPECT_EQ(frames[1], "00 00 50 00 0A");
  EXPECT_EQ(frames[2], "00 00 00 00 F7");
  EXPECT_GE(device.frameTimes()[2] - device.frameTimes()[1], 50 + line::lineTimeMs(5));
}

TEST_F(WatcherTest, ARoundLongerThanThePeriodGivesUpTheRoundsItRanInto) {
  WatchCommand command = watchOf({500'000, 600'000, 700'000}, 1, 8);
  command.dwellMs = 2000;  // a round of three visits takes just over 6 s
  Watcher watcher(receiver, clock, wall, command, hooks);
  watcher.run();
  // The second round starts on the first whole second after the first ended,
  // and a third would be past the 8 s.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ((rows[3].utcMs - rows[0].utcMs) / 1000, 7);
}

TEST_F(WatcherTest, AReceiverThatGoesAwayIsAGapAndTheWatchGoesOn) {
  std::vector<std::string> events;
  hooks.lost = [&](std::int64_t utcMs, const RunTimeError& error) {
    events.push_back("lost " + utcText(utcMs) + " " + std::to_string(error.number()));
    device.silentAfterFrames.reset();  // back for the next round
  };
  hooks.back = [&](std::int64_t utcMs) { events.push_back("back " + utcText(utcMs)); };
  device.silentAfterFrames = 4;  // the status request, the first round, then silent
  Watcher watcher(receiver, clock, wall, watchOf({500'000}, 10, 35), hooks);
  const WatchOutcome outcome = watcher.run();
  EXPECT_EQ(outcome.result, WatchOutcome::Result::Done);
  EXPECT_EQ(rowTimes(), (std::vector<std::string>{"2026-12-31T18:00:20Z 5000", "2026-12-31T18:00:40Z 5000",
                                                  "2026-12-31T18:00:50Z 5000"}));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].substr(0, 26), "lost 2026-12-31T18:00:30Z ");
  EXPECT_EQ(events[1], "back 2026-12-31T18:00:40Z");
}

TEST_F(WatcherTest, AnEndAskedBetweenVisitsEndsTheRoundAndPutsTheReceiverBack) {
  const auto before = device.state;
  int endSignal = 0;
  hooks.endAsked = [&] { return endSignal; };
  hooks.row = [&](const WatchRow& row) {
    rows.push_back(row);
    if (rows.size() == 3) endSignal = 15;
    return true;
  };
  WatchCommand command = watchOf({500'000, 600'000}, 10, 0);
  command.forSeconds.reset();  // until stopped
  command.mode = ModeSetting{Mode::Am, Filter::Wide};
  Watcher watcher(receiver, clock, wall, command, hooks);
  const WatchOutcome outcome = watcher.run();
  EXPECT_EQ(outcome.result, WatchOutcome::Result::Ended);
  EXPECT_EQ(outcome.signal, 15);
  EXPECT_EQ(rows.size(), 3u);  // the second round's first visit, and no more
  EXPECT_EQ(device.state.vfo(), before.vfo());
  EXPECT_EQ(device.state.operating(), before.operating());
  EXPECT_EQ(outcome.putBack.notDone, std::vector<std::string>{});
}

// Found in memory operation on channel 3 (9410.00 AM-N), tuned off it to
// 9415.00 AM: either watch puts back the operation, the channel, the tuning
// and the mode; --watch also the VFO it tuned and the mode it changed there.
TEST_F(WatcherTest, AWatchFoundInMemoryOperationPutsAllOfItBack) {
  const struct {
    WatchCommand::Form form;
    std::vector<std::string> putBack;
  } cases[] = {
      {WatchCommand::Form::Frequencies,
       {"frequency 14200.00 kHz", "mode USB", "memory operation on channel 3", "memory tuning to 9415.00 kHz",
        "mode AM"}},
      {WatchCommand::Form::Memory, {"memory operation on channel 3", "memory tuning to 9415.00 kHz", "mode AM"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.putBack.front());
    SimulatedReceiverDevice found{clock};
    found.state.preset(3, {941'000, 5});
    ASSERT_EQ(found.state.recall(3), sim::RecallResult::Recalled);
    ASSERT_TRUE(found.state.tuneTo(941'500));
    ASSERT_TRUE(found.state.setMode(4));
    const auto before = found.state;
    CatLink foundLink{found, clock, trace, line::kLineSettings};
    Receiver foundReceiver{foundLink, LineEnds::None};
    rows.clear();
    WatchCommand command = watchOf({500'000}, 10, 15);
    command.form = c.form;
    Watcher watcher(foundReceiver, clock, wall, command, hooks);
    const WatchOutcome outcome = watcher.run();
    EXPECT_EQ(outcome.result, WatchOutcome::Result::Done);
    ASSERT_FALSE(rows.empty());
    // Without --mode, the frequencies are heard in the mode the receiver was in.
    if (c.form == WatchCommand::Form::Frequencies) {
      EXPECT_EQ(rows[0].setting, (ModeSetting{Mode::Am, Filter::Wide}));
    }
    EXPECT_EQ(outcome.putBack.done, c.putBack);
    EXPECT_EQ(outcome.putBack.notDone, std::vector<std::string>{});
    EXPECT_EQ(found.state.operation(), sim::Operation::Memory);
    EXPECT_EQ(found.state.channel(), 3);
    EXPECT_EQ(found.state.operating(), before.operating());
    EXPECT_EQ(found.state.vfo(), before.vfo());
    EXPECT_EQ(found.state.memory(3), before.memory(3));
    EXPECT_TRUE(watcher.putBack().done.empty()) << "the put-back is sent once";
  }
}

TEST_F(WatcherTest, TheMemoryWatchVisitsTheStoredChannelsAndALockedDialIsRefused) {
  WatchCommand command = watchOf({}, 60, 60);
  command.form = WatchCommand::Form::Memory;
  Watcher watcher(receiver, clock, wall, command, hooks);
  EXPECT_EQ(watcher.run().result, WatchOutcome::Result::Done);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].channel, 3);
  EXPECT_EQ(rows[0].frequency, 941'000u);
  EXPECT_EQ(utcText(rows[0].utcMs), "2026-12-31T18:01:00Z");

  device.state.setLocked(true);
  const std::size_t sent = device.frames().size();
  Watcher locked(receiver, clock, wall, watchOf({500'000}, 10, 30), hooks);
  EXPECT_EQ(locked.run().result, WatchOutcome::Result::DialLocked);
  EXPECT_EQ(device.frames().size(), sent + 1);  // the status request alone
}

}  // namespace
}  // namespace frgcat
