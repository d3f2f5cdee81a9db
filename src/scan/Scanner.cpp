// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/Scanner.h"

#include <utility>

#include "memory/ChannelFile.h"
#include "receiver/PossibleReadings.h"
#include "receiver/ReceiverLine.h"

namespace frgcat {

namespace {

// Runs a scan in one pass: the status block is read, the points are planned from it, and each is
// tuned to, dwelt on and metered into a row. The block goes to putBack_ before anything is
// changed, as it is the state to return to. Each command here that changes the receiver is noted
// in putBack_ first, so that a scan broken off by an exception can still be put back.
constexpr int kFrameBytes = 5;
// A point's own line time: its tuning frame, the meter request and its answer.
constexpr int kPointLineMs = line::lineTimeMs(3 * kFrameBytes);

std::string settingText(const std::optional<ModeSetting>& setting) {
  if (!setting) return "an unknown mode";
  return std::string(modeName(setting->mode)) + "," + std::string(filterName(setting->filter));
}

}  // namespace

std::string describeFound(const StatusBlock& block) {
  const Record vfo = block.vfo();
  std::string text = "VFO," + formatKilohertz(vfo.frequency) + "," + settingText(vfo.setting()) + ",";
  if (block.memoryOperation()) text += "; memory operation on channel " + std::to_string(block.currentChannel());
  return text;
}

Scanner::Scanner(Receiver& receiver, Clock& clock, const ScanCommand& command, std::map<int, std::string> names)
    : receiver_(receiver),
      clock_(clock),
      command_(command),
      names_(std::move(names)),
      putBack_(receiver,
               command.form == ScanCommand::Form::Sweep ? PutBack::Visits::Frequencies : PutBack::Visits::Channels) {}

// Sweep points carry channel 0, by which tune() tells them from memory channels. Channels without
// a record and those in the skip list are left out, so the plan can be empty.
std::vector<Scanner::Point> Scanner::planPoints(const StatusBlock& block) const {
  std::vector<Point> points;
  if (command_.form == ScanCommand::Form::Sweep) {
    const std::size_t count = sweepPointCount(command_);
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i) points.push_back({0, sweepFrequency(command_, i), std::nullopt});
    return points;
  }
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    const std::optional<Record> record = block.channel(channel);
    if (record && command_.skip.count(channel) == 0) points.push_back({channel, record->frequency, record->setting()});
  }
  return points;
}

ScanOutcome Scanner::run() {
  rows_.clear();
  const StatusBlock block = readPossibleStatusBlock(receiver_);
  putBack_.found(block);
  points_ = planPoints(block);
  found_(block);
  // Tested after planPoints() and found_, so that a refused scan still has its point count and the
  // state found. Nothing has been changed yet, hence no put-back.
  if (block.dialLocked()) {
    receiver_.close();
    return {ScanOutcome::Result::DialLocked, {}};
  }
  ScanOutcome outcome;
  // With a stop already asked, the mode is left alone and the loop below ends at its first point.
  if (command_.form == ScanCommand::Form::Sweep && !points_.empty() && !stopAsked_()) openSweep(block);
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (stopAsked_()) {
      outcome.result = ScanOutcome::Result::Interrupted;
      break;
    }
    progress_({i + 1, points_.size(), points_[i].frequency, secondsLeftFrom(i)});
    if (!tune(points_[i])) {
      outcome.result = ScanOutcome::Result::Interrupted;
      break;
    }
    const Point& point = points_[i];
    const auto name = names_.find(point.channel);
    rows_.push_back({point.channel, point.frequency, point.setting, name == names_.end() ? "" : name->second,
                     receiver_.readMeter().value});
    row_(rows_.back());
    // The row is stored and handed out before this test, so the point that ends the scan is the
    // last row.
    if (command_.stopAt && rows_.back().meter >= *command_.stopAt) {
      receiver_.close();
      return {ScanOutcome::Result::StoppedAtLevel, {}};
    }
  }
  // The put-back needs the port, so it comes before close().
  outcome.putBack = putBack();
  receiver_.close();
  return outcome;
}

// Off memory operation onto the VFO, in the mode asked for or, without one,
// the mode the receiver was in.
void Scanner::openSweep(const StatusBlock& block) {
  std::optional<ModeSetting> now = block.operating().setting();
  const std::optional<ModeSetting> wanted = command_.mode ? command_.mode : now;
  if (block.memoryOperation()) {
    putBack_.noteChanged();
    receiver_.vfoOperation();
    // Leaving memory operation brings back the VFO's own mode, so the comparison below must use
    // that one. With the channel in AM, the VFO in USB and no mode asked for, wanted is AM, now
    // becomes USB, and AM is sent.
    now = block.vfo().setting();
  }
  if (wanted && wanted != now) {
    putBack_.noteModeChanged();
    receiver_.setMode(*wanted);
  }
}

bool Scanner::tune(const Point& point) {
  putBack_.noteChanged();
  if (point.channel == 0) receiver_.setFrequency(point.frequency);
  else receiver_.recallChannel(static_cast<std::uint8_t>(point.channel));
  // The dwell counts from when the frame, handed over just now, has reached the receiver.
  const std::int64_t readAt = clock_.nowMs() + line::lineTimeMs(kFrameBytes) + command_.dwellMs;
  // The time left is worked out afresh from readAt on each turn, so a sleep that ends early is
  // followed by one for the rest: 50 ms to go, woken after 20, sleeps 30 more.
  for (std::int64_t left = readAt - clock_.nowMs(); left > 0; left = readAt - clock_.nowMs()) {
    if (stopAsked_()) return false;
    clock_.sleepMs(static_cast<int>(left));
  }
  // A stop asked during the last sleep is caught here, before the meter is read.
  return !stopAsked_();
}

PutBackReport Scanner::putBack() { return putBack_.send(); }

std::optional<PutBackReport> Scanner::putBackOnceItAnswers(int limitMs) {
  return putBack_.sendOnceItAnswers(clock_, limitMs, stopAsked_);
}

// Counts the point at index as still to do: at index 8 of 10, two are left. The put-back is not in
// the figure.
double Scanner::secondsLeftFrom(std::size_t index) const {
  return static_cast<double>(points_.size() - index) * (kPointLineMs + command_.dwellMs) / 1000.0;
}

}  // namespace frgcat
