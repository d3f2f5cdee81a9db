// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scan run on the receiver's own operations: the block first (the state to
// put back, the dial lock, the channels), then for each point the frequency
// or the channel, the dwell on the link's clock and the meter; at the end the
// receiver put back as it was found.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "receiver/Receiver.h"
#include "scan/PutBack.h"
#include "scan/ScanCommand.h"
#include "scan/ScanRow.h"

namespace frgcat {

struct ScanProgress {
  std::size_t point;  // the one about to be read, from 1
  std::size_t count;
  std::uint32_t frequency;
  double secondsLeft;  // this point included
};

struct ScanOutcome {
  enum class Result { Done, StoppedAtLevel, Interrupted, DialLocked };
  Result result = Result::Done;
  PutBackReport putBack;  // after Done and Interrupted
};

class Scanner {
 public:
  // names: channel number to name, for a memory scan's rows.
  Scanner(Receiver& receiver, Clock& clock, const ScanCommand& command, std::map<int, std::string> names = {});

  // Asked before each point and after each dwell: true stops the scan there,
  // and the receiver is put back.
  void onStopAsked(std::function<bool()> stopAsked) { stopAsked_ = std::move(stopAsked); }
  void onProgress(std::function<void(const ScanProgress&)> progress) { progress_ = std::move(progress); }
  // Each row as it is read; once the block is read, the state found.
  void onRow(std::function<void(const ScanRow&)> row) { row_ = std::move(row); }
  void onFound(std::function<void(const StatusBlock&)> found) { found_ = std::move(found); }

  // A locked dial would hold the frequency: nothing is sent after the status
  // request. A point at or over --stop-at leaves the receiver there. Raises
  // what the receiver raises during the scan, with the receiver as the
  // failure left it: putBack() then sends what it can. A put-back that fails
  // at the end is in the outcome, not raised.
  ScanOutcome run();
  // The frames that put the receiver back as found, each tried in turn until
  // one fails, then the operating data read to see it so; once only. Raises
  // StopRequested only.
  PutBackReport putBack();
  // After a line fault stopped the put-back: until limitMs have passed, the
  // port opened afresh and the operating data asked for again and again;
  // once the receiver answers, the whole put-back sent again. Nothing when
  // it never answered, or a stop was asked. Raises StopRequested only.
  std::optional<PutBackReport> putBackOnceItAnswers(int limitMs);

  const std::vector<ScanRow>& rows() const { return rows_; }
  // The points the scan would read, once the block has been read.
  std::size_t pointCount() const { return points_.size(); }
  // Whether any frame that changes the receiver has gone out.
  bool changedReceiver() const { return putBack_.changed(); }

 private:
  struct Point {
    int channel;  // 0 in a sweep
    std::uint32_t frequency;
    std::optional<ModeSetting> setting;
  };
  std::vector<Point> planPoints(const StatusBlock& block) const;
  void openSweep(const StatusBlock& block);
  // Tunes to the point and waits out the dwell; false when a stop was asked meanwhile.
  bool tune(const Point& point);
  double secondsLeftFrom(std::size_t index) const;

  Receiver& receiver_;
  Clock& clock_;
  ScanCommand command_;
  std::map<int, std::string> names_;
  std::vector<Point> points_;
  std::vector<ScanRow> rows_;
  PutBack putBack_;
  std::function<bool()> stopAsked_ = [] { return false; };
  std::function<void(const ScanProgress&)> progress_ = [](const ScanProgress&) {};
  std::function<void(const ScanRow&)> row_ = [](const ScanRow&) {};
  std::function<void(const StatusBlock&)> found_ = [](const StatusBlock&) {};
};

// "VFO,6100.00,AM,wide," and, in memory operation, "; memory operation on
// channel 12": the state found, as a row of a channel file a user can load back.
std::string describeFound(const StatusBlock& block);

}  // namespace frgcat
