// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/Watcher.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "memory/ChannelFile.h"
#include "receiver/PossibleReadings.h"
#include "receiver/ReceiverLine.h"
#include "schedule/OnAir.h"

namespace frgcat {

namespace {

// Runs a watch from the first status block to the receiver being put back. run plans the points
// once, then alternates waitUntil and round until the end time, an end signal or a failed output.
// A receiver error inside round sets lost_ and closes the port, and the following round reopens it
// and lets prepare set it up again. The hooks carry rows and events out to the caller and bring
// the request to end back in. Changes are noted in putBack_ before they are sent, so a command
// that fails halfway still counts as a change.
constexpr int kFrameBytes = 5;
// The longest sleep between looks at the signals while a round is waited for.
constexpr int kLookMs = 250;

}  // namespace

std::string utcText(std::int64_t utcMs) {
  // Division truncates towards zero, so negative times are shifted first to round down: -1 ms
  // becomes second -1, which is 23:59:59 on the last day of 1969.
  const std::int64_t seconds = utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000;
  const UtcMoment moment = utcMomentAt(seconds);
  const int second = static_cast<int>(((seconds % 60) + 60) % 60);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", moment.year, moment.month, moment.day,
                moment.minute / 60, moment.minute % 60, second);
  return text;
}

Watcher::Watcher(Receiver& receiver, Clock& clock, WallClock& wall, const WatchCommand& command, WatchHooks hooks)
    : receiver_(receiver),
      clock_(clock),
      wall_(wall),
      command_(command),
      hooks_(std::move(hooks)),
      putBack_(receiver, command.form == WatchCommand::Form::Frequencies ? PutBack::Visits::Frequencies
                                                                         : PutBack::Visits::Channels) {}

std::int64_t Watcher::firstRoundAt(std::int64_t utcMs, int everySeconds) {
  const std::int64_t period = static_cast<std::int64_t>(everySeconds) * 1000;
  // Rounds up to a multiple of the period, which must not be zero. With 60 seconds, 61000 gives
  // 120000, and 120000 stays as it is.
  return (utcMs + period - 1) / period * period;
}

std::vector<Watcher::Point> Watcher::planPoints(const StatusBlock& block) const {
  std::vector<Point> points;
  if (command_.form == WatchCommand::Form::Frequencies) {
    const std::optional<ModeSetting> mode = command_.mode ? command_.mode : block.operating().setting();
    for (const std::uint32_t frequency : command_.frequencies) points.push_back({0, frequency, mode});
    return points;
  }
  // Channels without a record in the block are passed over along with those to skip, so the list
  // can end up empty; run checks for that.
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    const std::optional<Record> record = block.channel(channel);
    if (record && command_.skip.count(channel) == 0) points.push_back({channel, record->frequency, record->setting()});
  }
  return points;
}

WatchOutcome Watcher::run() {
  const StatusBlock block = readPossibleStatusBlock(receiver_);
  // prepare dereferences found_ without a test, so this has to be set before the first round.
  found_ = block;
  putBack_.found(block);
  points_ = planPoints(block);
  hooks_.found(block);
  // Both early returns come before the receiver has been changed, so they close it without putting
  // anything back.
  if (block.dialLocked()) {
    receiver_.close();
    return {WatchOutcome::Result::DialLocked, 0, {}};
  }
  if (points_.empty()) {
    receiver_.close();
    return {WatchOutcome::Result::NothingToVisit, 0, {}};
  }
  const std::int64_t start = wall_.utcMs();
  // Without --for, a watch runs until stopped: an end past any round.
  const std::int64_t end = command_.forSeconds ? start + *command_.forSeconds * 1000 : INT64_MAX;
  const std::int64_t period = static_cast<std::int64_t>(command_.everySeconds) * 1000;
  std::int64_t next = firstRoundAt(start, command_.everySeconds);
  hooks_.firstRound(next);
  WatchOutcome outcome;
  while (next < end) {
    if (!waitUntil(next) || !round()) break;
    // A round longer than the period gives up the rounds it ran into.
    const std::int64_t now = wall_.utcMs();
    next += period;
    // The 1 ms makes the new time strictly later than now. With a 60 second period, a round due at
    // 0 that ends at 130 seconds moves on to 180, and one that ends at exactly 120 does so too.
    if (next <= now) next = firstRoundAt(now + 1, command_.everySeconds);
  }
  // A failed output is reported ahead of an end signal, and the signal is then not asked for. If
  // neither applies, the result stays Done.
  if (outputFailed_) outcome.result = WatchOutcome::Result::OutputFailed;
  else if ((outcome.signal = hooks_.endAsked()) != 0) outcome.result = WatchOutcome::Result::Ended;
  outcome.putBack = putBack();
  receiver_.close();
  return outcome;
}

bool Watcher::waitUntil(std::int64_t utcMs) {
  // The remaining time is taken afresh from the wall clock on each pass, so a clock set forward or
  // back during the wait is followed. A time already past skips the loop, but an end request is
  // still honoured below.
  for (std::int64_t left = utcMs - wall_.utcMs(); left > 0; left = utcMs - wall_.utcMs()) {
    hooks_.idle();
    if (hooks_.endAsked() != 0) return false;
    clock_.sleepMs(static_cast<int>(std::min<std::int64_t>(left, kLookMs)));
  }
  return hooks_.endAsked() == 0;
}

// Off memory operation onto the VFO and into the mode asked for, once, and
// again after the receiver came back (it may have been switched off).
void Watcher::prepare() {
  if (prepared_ || command_.form != WatchCommand::Form::Frequencies) return;
  const StatusBlock& block = *found_;
  if (block.memoryOperation()) {
    putBack_.noteChanged();
    receiver_.vfoOperation();
  }
  // Without --mode, the mode the receiver was in, as the rows say.
  const std::optional<ModeSetting> wanted = command_.mode ? command_.mode : block.operating().setting();
  // A receiver found on a memory channel was just moved to the VFO, so it is the VFO's own mode
  // that counts as current.
  const std::optional<ModeSetting> now = block.memoryOperation() ? block.vfo().setting() : block.operating().setting();
  // After a loss, a mode given with --mode is sent even if the block had it at the start, since
  // the receiver may have come back in another one.
  if (wanted && ((lost_ && command_.mode) || wanted != now)) {
    putBack_.noteModeChanged();
    receiver_.setMode(*wanted);
  }
  prepared_ = true;
}

bool Watcher::round() {
  try {
    if (lost_) receiver_.reopen();
    prepare();
    for (const Point& point : points_) {
      hooks_.idle();
      if (hooks_.endAsked() != 0) return false;
      putBack_.noteChanged();
      if (point.channel == 0) receiver_.setFrequency(point.frequency);
      else receiver_.recallChannel(static_cast<std::uint8_t>(point.channel));
      // The dwell counts from when the frame has reached the receiver.
      const std::int64_t readAt = clock_.nowMs() + line::lineTimeMs(kFrameBytes) + command_.dwellMs;
      for (std::int64_t left = readAt - clock_.nowMs(); left > 0; left = readAt - clock_.nowMs())
        clock_.sleepMs(static_cast<int>(left));
      const std::uint8_t meter = receiver_.readMeter().value;
      const std::int64_t now = wall_.utcMs();
      // Cleared after a meter reading has succeeded, not on reopening: a port that opens while the
      // receiver stays silent isn't reported as back.
      if (lost_) {
        lost_ = false;
        hooks_.back(now);
      }
      if (!hooks_.row({now, point.channel, point.frequency, point.setting, meter})) {
        outputFailed_ = true;
        return false;
      }
    }
  } catch (const RunTimeError& error) {
    // Reported at the first failure, not again for each further round that fails.
    if (!lost_) hooks_.lost(wall_.utcMs(), error);
    lost_ = true;
    prepared_ = false;
    receiver_.close();
  }
  return hooks_.endAsked() == 0;
}

PutBackReport Watcher::putBack() {
  return putBack_.send([this] {
    if (lost_) receiver_.reopen();
  });
}

}  // namespace frgcat
