// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The virtual receiver at work: one poll loop that reads the line, frames
// and acts on what the program sends, and writes answers when they are due.
// Single-threaded; every wait is bounded by the next thing to do.
#include <signal.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "sim/DialScript.h"
#include "sim/SimOptions.h"
#include "sim/model/AudioSynth.h"
#include "sim/model/CommandTable.h"
#include "sim/model/FrameParser.h"
#include "sim/model/ReceiverState.h"
#include "sim/model/SendSchedule.h"
#include "sim/os/AudioFifo.h"
#include "sim/os/ControlFifo.h"
#include "sim/os/EventLog.h"
#include "sim/os/GoneHolderWatch.h"
#include "sim/os/Line.h"
#include "sim/os/PortSymlink.h"

namespace frgcat::sim {

// CLOCK_MONOTONIC in nanoseconds.
std::int64_t monotonicNs();

// The bytes sent after each status block with --garbage-after-status.
inline constexpr std::uint8_t kGarbageByte = 0xA5;

class Simulator {
 public:
  // How long the receiver lingers after hanging up, so the program sees the
  // dead line while the process is still there.
  static constexpr std::int64_t kHangupLingerNs = 300'000'000;
  // With --hangup-mid-block, how long the line stays up after the last byte,
  // so that byte reaches the program before the hang-up does.
  static constexpr std::int64_t kMidBlockHangupDelayNs = 20'000'000;
  // The line out goes in chunks of 10 ms; after a stall longer than
  // kAudioCatchUpNs (a stopped process) it starts again from now rather than
  // sending what it missed in a burst.
  static constexpr std::int64_t kAudioChunkNs = 10'000'000;
  static constexpr std::int64_t kAudioCatchUpNs = 100'000'000;

  // Opens the line (its own pty, or the device of --device), the symlink,
  // the control FIFO, the log and the state file. Raises RunTimeError (68
  // for the line, 52 or 55 for the files) with nothing left behind.
  explicit Simulator(const SimOptions& options);

  const std::string& portPath() const { return portPath_; }

  // Waits up to maxWaitNs (less when a byte or a partial-frame drop is due
  // sooner), then reads, acts and writes whatever is due. With a waitMask
  // the wait lets those signals in and returns early when one arrives.
  // Raises RunTimeError 57 when the line fails.
  void serviceOnce(std::int64_t maxWaitNs, const sigset_t* waitMask = nullptr);

  // True once the line has been hung up and the linger time is over.
  bool finished() const;
  // Logs why the run ends.
  void noteStop(int signal);

 private:
  void readInput(std::int64_t nowNs);
  void handleEvent(const ParserEvent& event, std::int64_t nowNs);
  void handleFrame(const FrameBytes& frame, std::int64_t nowNs);
  // Applies the frame and logs what changed; returns the answer it wants.
  Answer actOn(const FrameBytes& frame, std::int64_t nowNs);
  void answer(Answer kind, std::int64_t nowNs);
  void writeDue(std::int64_t nowNs);
  // Hangs up once a block cut by --hangup-mid-block has gone out.
  void hangUpWhenCut(std::int64_t nowNs);
  // Closes the line at once; an answer still waiting is never sent.
  void hangUp(std::int64_t nowNs);
  // Turns the dial and moves the meter as the script says, up to nowNs.
  void runScript(std::int64_t nowNs);
  // The steps written to the control FIFO.
  void readControl(std::int64_t nowNs);
  // One step of the operator's, from the script or the FIFO; logged.
  void applyStep(const ScriptStep& step, std::int64_t nowNs);
  void saveState();
  // Writes the line out's chunks that are due, at the level the meter reads.
  void writeAudio(std::int64_t nowNs);
  std::optional<std::int64_t> nextDeadlineNs() const;

  SimOptions options_;
  std::int64_t startNs_;
  std::unique_ptr<Line> line_;
  std::string portPath_;
  std::unique_ptr<PortSymlink> portSymlink_;
  std::unique_ptr<ControlFifo> control_;
  std::unique_ptr<AudioFifo> audio_;
  AudioSynth synth_;
  bool audioOn_ = true;
  std::int64_t nextAudioNs_ = 0;
  EventLog log_;
  std::unique_ptr<GoneHolderWatch> holderWatch_;  // after the log, which it writes to
  ReceiverState state_;
  FrameParser parser_;
  SendSchedule schedule_;
  unsigned framesReceived_ = 0;
  std::uint8_t meter_;
  std::size_t nextStep_ = 0;    // the first step of the dial script still to come
  bool outputBlocked_ = false;  // the line took no more; wait for room
  std::optional<std::int64_t> exitAtNs_;
  bool hangupWhenSent_ = false;             // --hangup-mid-block: a cut block is going out
  std::optional<std::int64_t> hangupAtNs_;  // when the cut block's line goes dead
};

}  // namespace frgcat::sim
