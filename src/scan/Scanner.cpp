// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/Scanner.h"

#include <utility>

#include "memory/ChannelFile.h"
#include "receiver/PossibleReadings.h"
#include "receiver/ReceiverLine.h"

namespace frgcat {

namespace {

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
    : receiver_(receiver), clock_(clock), command_(command), names_(std::move(names)) {}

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
  changed_ = modeChanged_ = putBack_ = false;
  const StatusBlock block = readPossibleStatusBlock(receiver_);
  foundBlock_ = block;
  points_ = planPoints(block);
  found_(block);
  if (block.dialLocked()) {
    receiver_.close();
    return {ScanOutcome::Result::DialLocked, {}};
  }
  ScanOutcome outcome;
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
    if (command_.stopAt && rows_.back().meter >= *command_.stopAt) {
      receiver_.close();
      return {ScanOutcome::Result::StoppedAtLevel, {}};
    }
  }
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
    changed_ = true;
    receiver_.vfoOperation();
    now = block.vfo().setting();
  }
  if (wanted && wanted != now) {
    changed_ = modeChanged_ = true;
    receiver_.setMode(*wanted);
  }
}

bool Scanner::tune(const Point& point) {
  changed_ = true;
  if (point.channel == 0) receiver_.setFrequency(point.frequency);
  else receiver_.recallChannel(static_cast<std::uint8_t>(point.channel));
  // The dwell counts from when the frame, handed over just now, has reached the receiver.
  const std::int64_t readAt = clock_.nowMs() + line::lineTimeMs(kFrameBytes) + command_.dwellMs;
  for (std::int64_t left = readAt - clock_.nowMs(); left > 0; left = readAt - clock_.nowMs()) {
    if (stopAsked_()) return false;
    clock_.sleepMs(static_cast<int>(left));
  }
  return !stopAsked_();
}

std::vector<Scanner::PutBackStep> Scanner::putBackSteps() const {
  std::vector<PutBackStep> steps;
  if (!foundBlock_ || !changed_) return steps;
  const StatusBlock& block = *foundBlock_;
  const Record vfo = block.vfo();
  const bool memory = block.memoryOperation();
  if (command_.form == ScanCommand::Form::Sweep) {
    steps.push_back({"frequency " + formatKilohertz(vfo.frequency) + " kHz",
                     [this, vfo] { receiver_.setFrequency(vfo.frequency); }});
    if (modeChanged_) {
      if (const std::optional<ModeSetting> setting = vfo.setting())
        steps.push_back({"mode " + scanModeName(*setting), [this, setting] { receiver_.setMode(*setting); }});
      else steps.push_back({"mode (an unknown mode byte)", nullptr});
    }
  } else if (!memory) {
    // The channel the receiver would go back to, as it was; then the VFO,
    // whose record the recalls have left as it was.
    const int channel = block.currentChannel();
    if (block.channel(channel))
      steps.push_back({"channel " + std::to_string(channel) + " selected",
                       [this, channel] { receiver_.recallChannel(static_cast<std::uint8_t>(channel)); }});
    steps.push_back(
        {"VFO operation on " + formatKilohertz(vfo.frequency) + " kHz", [this] { receiver_.vfoOperation(); }});
  }
  if (memory) {
    const auto channel = static_cast<std::uint8_t>(block.currentChannel());
    steps.push_back({"memory operation on channel " + std::to_string(channel),
                     [this, channel] { receiver_.recallChannel(channel); }});
    // Tuned off the channel in memory operation: the tuning and the mode as
    // found, over the channel's own.
    const Record operating = block.operating();
    const std::optional<Record> stored = block.channel(channel);
    if (!stored || stored->frequency != operating.frequency)
      steps.push_back({"memory tuning to " + formatKilohertz(operating.frequency) + " kHz",
                       [this, operating] { receiver_.setFrequency(operating.frequency); }});
    if (!stored || stored->setting() != operating.setting()) {
      if (const std::optional<ModeSetting> setting = operating.setting())
        steps.push_back({"mode " + scanModeName(*setting), [this, setting] { receiver_.setMode(*setting); }});
    }
  }
  return steps;
}

PutBackReport Scanner::putBack() {
  PutBackReport report;
  if (putBack_) return report;
  putBack_ = true;
  for (const PutBackStep& step : putBackSteps()) {
    if (report.error || !step.send) {
      report.notDone.push_back(step.what);
      continue;
    }
    try {
      step.send();
      report.done.push_back(step.what);
    } catch (const RunTimeError& error) {
      report.error = error;
      report.notDone.push_back(step.what);
    }
  }
  if (!report.done.empty() && !report.error) readBack(report);
  return report;
}

std::optional<PutBackReport> Scanner::putBackOnceItAnswers(int limitMs) {
  constexpr int kTryEveryMs = 500;
  const std::int64_t end = clock_.nowMs() + limitMs;
  for (;;) {
    if (stopAsked_()) return std::nullopt;
    try {
      receiver_.reopen();
      readPossibleOperatingData(receiver_);
      putBack_ = false;
      return putBack();
    } catch (const RunTimeError&) {
      receiver_.close();
    }
    if (clock_.nowMs() + kTryEveryMs > end) return std::nullopt;
    clock_.sleepMs(kTryEveryMs);
  }
}

// The answer also shows that the receiver has taken every frame before the
// port is given up.
void Scanner::readBack(PutBackReport& report) {
  const StatusBlock& found = *foundBlock_;
  try {
    const OperatingData now = readPossibleOperatingData(receiver_);
    if (now.operating.frequency != found.operating().frequency)
      report.notDone.push_back("the receiver reads back " + formatKilohertz(now.operating.frequency) + " kHz, not " +
                               formatKilohertz(found.operating().frequency) + " kHz");
    if (now.memoryOperation != found.memoryOperation())
      report.notDone.push_back(std::string("the receiver reads back ") +
                               (now.memoryOperation ? "memory operation" : "VFO operation"));
    if (!report.notDone.empty()) {
      const std::optional<ModeSetting> setting = now.operating.setting();
      report.left = formatKilohertz(now.operating.frequency) + " " +
                    (setting ? scanModeName(*setting) : std::string("an unknown mode")) + " in " +
                    (now.memoryOperation ? "memory operation" : "VFO operation");
    }
  } catch (const RunTimeError& error) {
    report.error = error;
    report.notDone.emplace_back("the read-back");
  }
}

double Scanner::secondsLeftFrom(std::size_t index) const {
  return static_cast<double>(points_.size() - index) * (kPointLineMs + command_.dwellMs) / 1000.0;
}

}  // namespace frgcat
