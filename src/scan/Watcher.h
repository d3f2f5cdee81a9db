// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A watch run on the receiver's own operations: the block first (the state
// to put back, the dial lock, the channels), then a round at each multiple of
// the period on the wall clock, each visiting every frequency or channel once
// (tune, dwell, meter), until the duration is over or an end is asked; then
// the receiver put back as it was found. A receiver that fails in a round is
// a gap: the rest of the round is skipped, and the next round tries again.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/WallClock.h"
#include "receiver/Receiver.h"
#include "scan/PutBack.h"
#include "scan/WatchCommand.h"

namespace frgcat {

struct WatchRow {
  std::int64_t utcMs = 0;  // when the meter was read
  int channel = 0;         // 0 for --watch
  std::uint32_t frequency = 0;
  std::optional<ModeSetting> setting;  // the mode the frequency is heard in, when known
  std::uint8_t meter = 0;
};

struct WatchOutcome {
  enum class Result { Done, Ended, OutputFailed, DialLocked, NothingToVisit };
  Result result = Result::Done;
  int signal = 0;  // what ended it
  PutBackReport putBack;
};

struct WatchHooks {
  std::function<void(const StatusBlock&)> found = [](const StatusBlock&) {};
  std::function<void(std::int64_t utcMs)> firstRound = [](std::int64_t) {};
  // Each row as it is read; false when it could not be kept: the watch ends.
  std::function<bool(const WatchRow&)> row = [](const WatchRow&) { return true; };
  // The signal that ends the watch between visits, or 0.
  std::function<int()> endAsked = [] { return 0; };
  // Between visits and while waiting for a round: SIGHUP, SIGUSR1 and the like.
  std::function<void()> idle = [] {};
  std::function<void(std::int64_t utcMs, const RunTimeError&)> lost = [](std::int64_t, const RunTimeError&) {};
  std::function<void(std::int64_t utcMs)> back = [](std::int64_t) {};
};

class Watcher {
 public:
  Watcher(Receiver& receiver, Clock& clock, WallClock& wall, const WatchCommand& command, WatchHooks hooks);

  // Raises what the first status request raises (nothing has changed then)
  // and StopRequested; every later failure of the receiver is a gap.
  WatchOutcome run();
  // The receiver put back as found (the port opened again first when it was
  // lost); once only, as run() does at its end. For a stop signal that broke
  // off an exchange: raises StopRequested only.
  PutBackReport putBack();

  // The first round's time for a watch started at utcMs: the next multiple of
  // the period (utcMs itself when it is one).
  static std::int64_t firstRoundAt(std::int64_t utcMs, int everySeconds);

 private:
  struct Point {
    int channel;
    std::uint32_t frequency;
    std::optional<ModeSetting> setting;
  };
  std::vector<Point> planPoints(const StatusBlock& block) const;
  // Waits on the clock until the wall clock reaches utcMs; false when an end
  // was asked meanwhile.
  bool waitUntil(std::int64_t utcMs);
  // One round; false when the watch is to end (an end asked, the output failed).
  bool round();
  void prepare();

  Receiver& receiver_;
  Clock& clock_;
  WallClock& wall_;
  WatchCommand command_;
  WatchHooks hooks_;
  std::optional<StatusBlock> found_;
  std::vector<Point> points_;
  bool lost_ = false;
  bool prepared_ = false;  // off memory operation and in the mode asked, since the receiver was last (re)gained
  bool outputFailed_ = false;
  PutBack putBack_;
};

// "2026-12-31T18:00:00Z".
std::string utcText(std::int64_t utcMs);

}  // namespace frgcat
