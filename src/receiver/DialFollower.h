// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Following the dial while the operator's menu waits for a key: once a
// period the operating data, then the meter, each in a wait of its own so a
// key typed meanwhile comes before the next read. A read that fails is noted
// in the live state and the next one comes later and later (doubling up to
// 5 s); the first answer brings the period back. Given a freshness, a read
// is left out while the live state holds one that young (read for a network
// client, say): the band shows that one.
#include "core/Clock.h"
#include "core/WaitSource.h"
#include "receiver/LiveState.h"
#include "receiver/Receiver.h"

namespace frgcat {

class RunTimeError;

// Told of each read the follower makes, for whoever must say that the
// receiver went and came back (the server's log): the live state alone
// keeps no history.
class FollowedReads {
 public:
  virtual ~FollowedReads() = default;
  virtual void readAnswered() = 0;
  virtual void readFailed(const RunTimeError& error) = 0;
};

class DialFollower final : public WaitSource {
 public:
  static constexpr int kMinPeriodMs = 100;
  static constexpr int kMaxBackOffMs = 5000;

  // The first read is due one period after nowMs; clock times the reads.
  // freshMs 0: every read is made.
  DialFollower(Receiver& receiver, LiveState& live, Clock& clock, int periodMs, std::int64_t nowMs, int freshMs = 0);

  // No descriptors of its own; the time until the next read is due.
  int watch(std::vector<pollfd>& fds, std::int64_t nowMs) override;
  // The read that is due, if one is. Raises only StopRequested: the
  // receiver's errors become a failed read.
  void serve(std::span<const pollfd> fds, std::int64_t nowMs) override;

  // How long after a read the next operating-data read comes, now.
  int delayMs() const { return delayMs_; }
  // Tells reads the outcome of each read from now on; nullptr: nobody.
  void tellReads(FollowedReads* reads) { reads_ = reads; }

 private:
  enum class Next { OperatingData, Meter };
  // The read failed: marked unanswered, the link closed, the next read later.
  void backOffAfterFailedRead(std::int64_t nowMs, const RunTimeError& error);

  Receiver& receiver_;
  LiveState& live_;
  Clock& clock_;
  int periodMs_;
  int freshMs_;
  int delayMs_;
  Next next_ = Next::OperatingData;
  std::int64_t dueMs_;
  std::int64_t roundStartMs_;
  FollowedReads* reads_ = nullptr;
};

}  // namespace frgcat
