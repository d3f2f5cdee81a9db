// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/DialFollower.h"

#include <algorithm>

namespace frgcat {

DialFollower::DialFollower(Receiver& receiver, LiveState& live, Clock& clock, int periodMs, std::int64_t nowMs,
                           int freshMs)
    : receiver_(receiver),
      live_(live),
      clock_(clock),
      periodMs_(periodMs),
      freshMs_(freshMs),
      delayMs_(periodMs),
      dueMs_(nowMs + periodMs),
      roundStartMs_(nowMs) {}

int DialFollower::watch(std::vector<pollfd>&, std::int64_t nowMs) {
  return static_cast<int>(std::clamp<std::int64_t>(dueMs_ - nowMs, 0, kMaxBackOffMs));
}

void DialFollower::serve(std::span<const pollfd>, std::int64_t nowMs) {
  if (nowMs < dueMs_) return;
  const bool fresh = freshMs_ > 0 && (next_ == Next::OperatingData ? live_.operating(nowMs, freshMs_).has_value()
                                                                   : live_.meter(nowMs, freshMs_).has_value());
  try {
    // The link stays open between reads, as after the status read.
    if (!fresh && !receiver_.isOpen()) receiver_.reopen();
    if (next_ == Next::OperatingData) {
      roundStartMs_ = nowMs;
      if (!fresh) {
        live_.setOperating(receiver_.readOperatingData(), nowMs);
        if (reads_ != nullptr) reads_->readAnswered();
      }
      delayMs_ = periodMs_;
      next_ = Next::Meter;
      dueMs_ = nowMs;  // at once, but after a look at the keyboard
    } else {
      if (!fresh) {
        live_.setMeter(receiver_.readMeter(), nowMs);
        if (reads_ != nullptr) reads_->readAnswered();
      }
      next_ = Next::OperatingData;
      dueMs_ = roundStartMs_ + periodMs_;
    }
  } catch (const RunTimeError& error) {
    backOffAfterFailedRead(clock_.nowMs(), error);  // counted from the end of the failed read
  }
}

void DialFollower::backOffAfterFailedRead(std::int64_t nowMs, const RunTimeError& error) {
  live_.setUnanswered();
  if (reads_ != nullptr) reads_->readFailed(error);
  // Late bytes of the failed answer must not meet the next request, and a
  // port that has gone must be opened afresh.
  receiver_.close();
  delayMs_ = std::min(std::max(periodMs_, kMaxBackOffMs), delayMs_ * 2);
  next_ = Next::OperatingData;
  dueMs_ = nowMs + delayMs_;
}

}  // namespace frgcat
