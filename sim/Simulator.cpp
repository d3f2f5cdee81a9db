// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Simulator.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/RunTimeError.h"
#include "sim/MemoryPlan.h"
#include "sim/TextLines.h"
#include "sim/model/Receiver.h"
#include "sim/model/StateReport.h"
#include "sim/model/StatusBlock.h"
#include "sim/os/DevicePort.h"
#include "sim/os/LineSettings.h"
#include "sim/os/Pty.h"
#include "sim/os/StateFile.h"

namespace frgcat::sim {

// Runs the virtual receiver on a pty or serial device, one pass of serviceOnce at a time. A pass
// sleeps until input or the nearest deadline, then feeds line bytes to the parser; whole frames
// act on the state and queue answers in the schedule, which releases bytes as they fall due. Dial
// script and control pipe steps act on the same state and meter value. Times are CLOCK_MONOTONIC
// nanoseconds, so setting the wall clock does not shift them. A hang-up closes the line and sets
// the time from which finished reports true.
std::int64_t monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

namespace {
constexpr std::string_view kWaitingForLine = "waiting for 4800 8N2 raw";

std::string_view frameName(const FrameBytes& frame) {
  const OpcodeRow* command = findCommand(frame[4]);
  return command == nullptr ? "unknown" : command->name;
}

// A deadline already past gives a negative wait, which ppoll would refuse as invalid, so it
// becomes zero. 1500000000 ns splits into 1 s and 500000000 ns.
timespec toTimespec(std::int64_t ns) {
  ns = std::max<std::int64_t>(ns, 0);
  return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

std::unique_ptr<Line> openLine(const SimOptions& options) {
  if (options.devicePath.empty()) return std::make_unique<Pty>();
  return std::make_unique<DevicePort>(options.devicePath);
}
}  // namespace

// The members lean on one another: portPath_ needs the open line_, and log_ needs startNs_, so
// those must be initialised first. With a monotonic log the origin passed is 0 in place of the
// start time.
Simulator::Simulator(const SimOptions& options)
    : options_(options),
      startNs_(monotonicNs()),
      line_(openLine(options)),
      portPath_(line_->portPath()),
      log_(options.logPath, options.logMonotonic ? 0 : startNs_),
      state_(options.startFrequency),
      schedule_(options.fast),
      meter_(options.meter) {
  // Comes after state_ took the --frequency value, so a VFO row in the plan overrides it.
  applyMemoryPlan(state_, options_.memoryPlan);
  if (!options_.controlPath.empty()) control_ = std::make_unique<ControlFifo>(options_.controlPath);
  if (!options_.audioPath.empty()) {
    audio_ = std::make_unique<AudioFifo>(options_.audioPath);
    nextAudioNs_ = startNs_;
  }
  // The state file, the control FIFO and the log's first line are there
  // before the link: whoever waits for the link finds them.
  saveState();
  log_.write(monotonicNs(), "start port " + portPath_ + " frequency " + std::to_string(state_.operating().frequency));
  if (options_.devicePath.empty())
    holderWatch_ = std::make_unique<GoneHolderWatch>(
        portPath_, [this] { log_.write(monotonicNs(), "exclusive mode of a program gone ended"); });
  if (!options_.linkPath.empty()) portSymlink_ = std::make_unique<PortSymlink>(options_.linkPath, portPath_);
  // handleFrame counts a frame before it tests the limit, so a limit of 0 has to be met here,
  // before any frame. An unset option does not equal 0.
  if (options_.hangupAfter == 0u) hangUp(monotonicNs());
}

void Simulator::serviceOnce(std::int64_t maxWaitNs, const sigset_t* waitMask) {
  const std::int64_t startNs = monotonicNs();
  std::int64_t wakeNs = startNs + maxWaitNs;
  if (auto deadline = nextDeadlineNs()) wakeNs = std::min(wakeNs, *deadline);
  const timespec timeout = toTimespec(wakeNs - startNs);

  // A negative descriptor is left out of the wait.
  std::array<pollfd, 2> fds{{
      {line_->fd(), static_cast<short>(POLLIN | (outputBlocked_ ? POLLOUT : 0)), 0},
      {control_ ? control_->fd() : -1, POLLIN, 0},
  }};
  // A signal that ends the wait is no error: the revents are still 0 and the timed work below runs
  // as usual.
  if (ppoll(fds.data(), fds.size(), &timeout, waitMask) < 0 && errno != EINTR)
    throw RunTimeError(err::kDeviceIoError, std::string("ppoll: ") + strerror(errno));

  const std::int64_t nowNs = monotonicNs();
  if (line_->isOpen() && (fds[0].revents & POLLIN) != 0) readInput(nowNs);
  // Room to write is polled for only after a short write; a line with room would otherwise end
  // every wait at once.
  if (line_->isOpen() && (fds[0].revents & POLLOUT) != 0) outputBlocked_ = false;
  if ((fds[1].revents & POLLIN) != 0) readControl(nowNs);
  if (auto dropped = parser_.expire(nowNs)) handleEvent(*dropped, nowNs);
  runScript(nowNs);
  writeAudio(nowNs);
  // Bytes go out after the steps that may queue answers, and the cut check comes last so that it
  // sees a schedule this very write has emptied.
  writeDue(nowNs);
  hangUpWhenCut(nowNs);
}

bool Simulator::finished() const { return exitAtNs_ && monotonicNs() >= *exitAtNs_; }

void Simulator::noteStop(int signal) { log_.write(monotonicNs(), "stop signal " + std::to_string(signal)); }

std::optional<std::int64_t> Simulator::nextDeadlineNs() const {
  std::optional<std::int64_t> deadline = parser_.dropDeadlineNs();
  const auto earliest = [&deadline](std::optional<std::int64_t> t) {
    if (t && (!deadline || *t < *deadline)) deadline = t;
  };
  // Overdue bytes on a blocked line would make each wait zero and the loop spin; POLLOUT wakes it
  // instead.
  if (!outputBlocked_) earliest(schedule_.nextDueNs());
  earliest(exitAtNs_);
  earliest(hangupAtNs_);
  if (audio_) earliest(nextAudioNs_);
  // Only the next step is looked at, which relies on the script being in time order.
  if (nextStep_ < options_.dialScript.size()) earliest(startNs_ + options_.dialScript[nextStep_].atNs);
  return deadline;
}

void Simulator::readInput(std::int64_t nowNs) {
  std::array<std::uint8_t, 256> buffer;
  for (;;) {
    const std::size_t n = line_->readSome(buffer.data(), buffer.size());
    if (n == 0) return;
    for (std::size_t i = 0; i < n; ++i) {
      for (const ParserEvent& event : parser_.feed(buffer[i], nowNs)) handleEvent(event, nowNs);
      if (!line_->isOpen()) return;  // hung up: the rest never reached the receiver
    }
  }
}

void Simulator::handleEvent(const ParserEvent& event, std::int64_t nowNs) {
  if (event.kind == ParserEvent::Kind::DroppedPartial) {
    log_.write(nowNs, "dropped partial frame: " + hexBytes(event.bytes));
    return;
  }
  handleFrame(event.frame(), nowNs);
}

void Simulator::handleFrame(const FrameBytes& frame, std::int64_t nowNs) {
  ++framesReceived_;
  log_.write(nowNs, "rx " + hexBytes(frame) + " " + std::string(frameName(frame)));
  // A frame that comes in under other line settings is logged and counted towards the hang-up, but
  // neither changes the state nor gets an answer.
  if (!isCatLine(line_->lineSettings())) {
    log_.write(nowNs, kWaitingForLine);
  } else {
    const Answer reply = actOn(frame, nowNs);
    // The frame that reaches the limit is acted on but not answered: with a limit of 3, frames 1
    // and 2 may get answers and frame 3 has only its effect.
    if (!options_.hangupAfter || framesReceived_ < *options_.hangupAfter) answer(reply, nowNs);
  }
  if (options_.hangupAfter && framesReceived_ >= *options_.hangupAfter) hangUp(nowNs);
}

Answer Simulator::actOn(const FrameBytes& frame, std::int64_t nowNs) {
  // Changes are found by comparing the state's description before and after, so a frame that sets
  // what was already set leaves the state file alone.
  const std::vector<std::string> before = describeState(state_);
  const FrameOutcome outcome = actOnFrame(state_, frame);
  if (!outcome.acted()) log_.write(nowNs, outcome.note);
  const std::vector<std::string> changes = stateChanges(before, describeState(state_));
  for (const std::string& change : changes) log_.write(nowNs, change);
  if (!changes.empty()) saveState();
  return outcome.answer;
}

void Simulator::answer(Answer kind, std::int64_t nowNs) {
  if (kind == Answer::None) return;
  if (options_.silent) {
    log_.write(nowNs, "silent: no answer");
    return;
  }
  if (kind == Answer::Meter) {
    const MeterBytes reading = buildMeterAnswer(meterAt(options_.signals, state_.operating().frequency, meter_));
    schedule_.enqueue(reading, nowNs, state_.paceMs());
    log_.write(nowNs, "tx meter " + hexBytes(reading));
    return;
  }
  if (kind == Answer::OperatingData) {
    const OperatingDataBytes data = buildOperatingData(state_);
    schedule_.enqueue(data, nowNs, state_.paceMs());
    log_.write(nowNs, "tx operating-data " + hexBytes(data));
    return;
  }
  StatusBlock block = buildStatusBlock(state_);
  if (options_.blockFrequency) {
    // Lowest byte first: 1420000 is 0x15AAE0 and goes in as E0 AA 15. Only the block changes, not
    // the receiver's state.
    for (std::size_t i = 0; i < 3; ++i)
      block[status::kOperating + i] = static_cast<std::uint8_t>(*options_.blockFrequency >> (8 * i));
  }
  // The smallest limit wins: --short 10 with --hangup-mid-block 4 sends 4 bytes, and a limit above
  // the block's length sends it whole.
  std::size_t size = std::min(options_.shortCount.value_or(block.size()), block.size());
  if (options_.hangupMidBlock) size = std::min(size, *options_.hangupMidBlock);
  schedule_.enqueue(std::span(block).first(size), nowNs, state_.paceMs());
  log_.write(nowNs, "tx status-block " + std::to_string(size) + " bytes");
  if (options_.hangupMidBlock) {
    hangupWhenSent_ = true;  // nothing follows a cut block
    return;
  }
  if (options_.garbageAfterStatus > 0) {
    const std::vector<std::uint8_t> garbage(options_.garbageAfterStatus, kGarbageByte);
    schedule_.enqueue(garbage, nowNs, state_.paceMs());
    log_.write(nowNs, "tx garbage " + std::to_string(garbage.size()) + " bytes");
  }
}

void Simulator::writeDue(std::int64_t nowNs) {
  if (!line_->isOpen() || outputBlocked_) return;
  const std::vector<std::uint8_t> due = schedule_.due(nowNs);
  if (due.empty()) return;
  const std::size_t written = line_->writeSome(due.data(), due.size());
  // Only what the line took leaves the schedule; the rest waits for POLLOUT and is offered again.
  schedule_.take(written);
  outputBlocked_ = written < due.size();
}

void Simulator::hangUpWhenCut(std::int64_t nowNs) {
  // Two stages: first the schedule must run empty, then a delay passes before the line closes.
  // nextDeadlineNs includes that time, so the loop wakes for it without input.
  if (hangupWhenSent_ && schedule_.empty()) {
    hangupWhenSent_ = false;
    hangupAtNs_ = nowNs + kMidBlockHangupDelayNs;
  }
  if (hangupAtNs_ && nowNs >= *hangupAtNs_) {
    hangupAtNs_.reset();
    log_.write(nowNs, "hang-up in the status block");
    hangUp(nowNs);
  }
}

void Simulator::hangUp(std::int64_t nowNs) {
  // A second call does nothing, so the exit time set by the first is not pushed back.
  if (!line_->isOpen()) return;
  holderWatch_.reset();
  line_->hangUp();
  log_.write(nowNs, "hang-up after " + std::to_string(framesReceived_) + " frames");
  exitAtNs_ = nowNs + kHangupLingerNs;
}

void Simulator::runScript(std::int64_t nowNs) {
  const std::vector<ScriptStep>& steps = options_.dialScript;
  // After a long pass several steps may be overdue; they run in order, and nextStep_ moves only
  // forward, so none runs twice.
  for (; nextStep_ < steps.size() && startNs_ + steps[nextStep_].atNs <= nowNs; ++nextStep_)
    applyStep(steps[nextStep_], nowNs);
}

void Simulator::readControl(std::int64_t nowNs) {
  for (std::string line : control_->takeLines()) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (trimmed(line).empty()) continue;
    const ParsedControl parsed = parseControlLine(line);
    if (parsed.step) {
      applyStep(*parsed.step, nowNs);
      continue;
    }
    std::string shown = line.substr(0, 80);
    // Control and non-ASCII bytes become '?', so a rejected line cannot break up the log. Where
    // char is signed, bytes from 0x80 up are negative and the first test catches them.
    for (char& c : shown)
      if (c < 0x20 || c > 0x7E) c = '?';
    log_.write(nowNs, "control \"" + shown + "\" rejected: " + parsed.error);
  }
}

void Simulator::applyStep(const ScriptStep& step, std::int64_t nowNs) {
  // Audio and meter steps return before the state is compared, so they do not rewrite the state
  // file.
  if (step.kind == ScriptStep::Kind::Audio) {
    audioOn_ = step.value != 0;
    log_.write(nowNs, audioOn_ ? "audio on" : "audio off");
    return;
  }
  if (step.kind == ScriptStep::Kind::Meter) {
    meter_ = static_cast<std::uint8_t>(step.value);
    log_.write(nowNs, "meter " + std::to_string(step.value));
    return;
  }
  const std::vector<std::string> before = describeState(state_);
  if (step.kind == ScriptStep::Kind::Lock) {
    log_.write(nowNs, step.value != 0 ? "panel lock on" : "panel lock off");
    state_.setLocked(step.value != 0);
  } else {
    log_.write(nowNs, "dial " + std::to_string(step.value));
    // The lock stops dial steps only; lock steps skip this test, so the panel can be unlocked
    // again.
    if (state_.locked()) {
      log_.write(nowNs, "ignored: dial locked");
      return;
    }
    state_.tuneTo(step.value);
  }
  const std::vector<std::string> changes = stateChanges(before, describeState(state_));
  for (const std::string& change : changes) log_.write(nowNs, change);
  if (!changes.empty()) saveState();
}

void Simulator::writeAudio(std::int64_t nowNs) {
  if (!audio_) return;
  // Too far behind, the sound skips to now; otherwise the missed chunks would all be made in one
  // burst.
  if (nowNs - nextAudioNs_ > kAudioCatchUpNs) nextAudioNs_ = nowNs;
  constexpr std::size_t kChunk = AudioSynth::kRate / (1'000'000'000 / kAudioChunkNs);
  std::array<std::int16_t, kChunk> samples;
  for (; nextAudioNs_ <= nowNs; nextAudioNs_ += kAudioChunkNs) {
    // With audio off nothing is written, but the loop still moves the time on, so sound resumes at
    // the present and not with a backlog.
    if (!audioOn_) continue;
    synth_.render(meterAt(options_.signals, state_.operating().frequency, meter_), samples);
    audio_->write(samples);
  }
}

void Simulator::saveState() {
  if (!options_.statePath.empty()) writeStateFile(options_.statePath, describeState(state_));
}

}  // namespace frgcat::sim
