// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/PutBack.h"

#include <cstdint>
#include <utility>

#include "memory/ChannelFile.h"
#include "receiver/PossibleReadings.h"
#include "scan/ScanCommand.h"

namespace frgcat {

namespace {

// Works out which frames bring the receiver back to a noted status block, sends them and words the
// outcome. found() keeps the block and clears the change flags, the note methods set those flags
// as the caller moves the receiver, and send() runs the list that steps() builds from both. A read
// of the operating data then checks the result, and putBackText and receiverLeftText turn the
// report into text. found() has to come before the first change, because without a block or a
// noted change the list is empty.
std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

std::string operationName(bool memory) { return memory ? "memory operation" : "VFO operation"; }

}  // namespace

PutBack::PutBack(Receiver& receiver, Visits visits) : receiver_(receiver), visits_(visits) {}

void PutBack::found(const StatusBlock& block) {
  found_ = block;
  changed_ = modeChanged_ = sent_ = false;
}

// Each step holds its text and a closure that sends one frame. The closures capture this and
// copies of the values, so they may run only while the PutBack lives. The order of the list is the
// order of sending, and VFO steps come before memory steps.
std::vector<PutBack::Step> PutBack::steps() const {
  std::vector<Step> steps;
  if (!found_ || !changed_) return steps;
  const StatusBlock& block = *found_;
  const Record vfo = block.vfo();
  const bool memory = block.memoryOperation();
  if (visits_ == Visits::Frequencies) {
    steps.push_back({"frequency " + formatKilohertz(vfo.frequency) + " kHz",
                     [this, vfo] { receiver_.setFrequency(vfo.frequency); }});
    // The mode is sent only if a mode frame went out. An unknown mode byte still gets a step,
    // without a closure, so that the report names it as not put back.
    if (modeChanged_) {
      if (const std::optional<ModeSetting> setting = vfo.setting())
        steps.push_back({"mode " + scanModeName(*setting), [this, setting] { receiver_.setMode(*setting); }});
      else steps.push_back({"mode (an unknown mode byte)", nullptr});
    }
  } else if (!memory) {
    // The channel the receiver would go back to, as it was; then the VFO,
    // whose record the recalls have left as it was.
    const int channel = block.currentChannel();
    // Recalling a channel also puts the receiver in memory operation, so the VFO step has to
    // follow it. A channel with nothing stored is not recalled.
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
    // The recall brings the channel's stored values, so anything tuned over them has to come after
    // it. With 700000 stored and 702500 found, the extra step is "memory tuning to 7025.00 kHz";
    // if both agree, the recall is enough.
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

PutBackReport PutBack::send(const std::function<void()>& beforeFirstFrame) {
  PutBackReport report;
  // A second call gives an empty report, which putBackText words as "nothing to put back".
  if (sent_) return report;
  sent_ = true;
  try {
    const std::vector<Step> all = steps();
    if (beforeFirstFrame && !all.empty()) {
      try {
        beforeFirstFrame();
      } catch (const RunTimeError& error) {
        report.error = error;
      }
    }
    for (const Step& step : all) {
      // After an error the remaining steps are only listed, not sent. A step without a closure is
      // listed too but sets no error, so the steps after it still go out.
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
  } catch (const StopRequested&) {
    // Clearing the flag lets the next call send the whole list again from its first step.
    sent_ = false;
    throw;
  }
  return report;
}

std::optional<PutBackReport> PutBack::sendOnceItAnswers(Clock& clock, int limitMs,
                                                        const std::function<bool()>& stopAsked) {
  constexpr int kTryEveryMs = 500;
  // The limit governs when a new try may start, not how long one takes. With a limit of 1000 ms
  // and tries that take no time, they start at 0, 500 and 1000 ms.
  const std::int64_t end = clock.nowMs() + limitMs;
  for (;;) {
    if (stopAsked()) return std::nullopt;
    try {
      receiver_.reopen();
      readPossibleOperatingData(receiver_);
      // An earlier send() may have failed on the line and left the flag set, which would make this
      // one return an empty report. A fault during this send is recorded in its report and ends
      // the tries.
      sent_ = false;
      return send();
    } catch (const RunTimeError&) {
      receiver_.close();
    }
    if (clock.nowMs() + kTryEveryMs > end) return std::nullopt;
    clock.sleepMs(kTryEveryMs);
  }
}

// The answer also shows that the receiver has taken every frame before the
// port is given up.
void PutBack::readBack(PutBackReport& report) {
  const StatusBlock& found = *found_;
  try {
    const OperatingData now = readPossibleOperatingData(receiver_);
    if (now.operating.frequency != found.operating().frequency)
      report.notDone.push_back("the receiver reads back " + formatKilohertz(now.operating.frequency) + " kHz, not " +
                               formatKilohertz(found.operating().frequency) + " kHz");
    if (now.memoryOperation != found.memoryOperation())
      report.notDone.push_back("the receiver reads back " + operationName(now.memoryOperation));
    // The list may already hold a step that could not be sent, so left can be filled even when
    // frequency and operation agree.
    if (!report.notDone.empty()) {
      const std::optional<ModeSetting> setting = now.operating.setting();
      report.left = formatKilohertz(now.operating.frequency) + " " +
                    (setting ? scanModeName(*setting) : std::string("an unknown mode")) + " in " +
                    operationName(now.memoryOperation);
    }
  } catch (const RunTimeError& error) {
    report.error = error;
    report.notDone.emplace_back("the read-back");
  }
}

std::string putBackText(const PutBackReport& report) {
  if (report.done.empty() && report.notDone.empty()) return "nothing to put back";
  std::string text;
  if (!report.done.empty()) text = "put back " + joined(report.done);
  if (!report.notDone.empty()) text += std::string(text.empty() ? "" : "; ") + "not put back " + joined(report.notDone);
  return text;
}

std::string receiverLeftText(const PutBackReport& report) {
  return report.left.empty() ? std::string() : "the receiver was not put back: it is on " + report.left;
}

}  // namespace frgcat
