// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiver's audio in the program's one wait: reads the capture device
// through its descriptors whenever samples have come, cuts them into 20 ms
// frames, encodes each once and hands it to every listener. It never waits
// on the device, so the line goes on whatever the sound card does.
//
// A device that is missing, busy, unplugged, or that gives no samples for
// kStallMs, is an event like the port's: the status says "no audio: ..." with
// the reason, and the device is opened again 0.5 s later, then after 1, 2, 4
// and at most 5 s, until samples flow.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioFanOut.h"
#include "audio/OpusVoiceEncoder.h"
#include "audio/PcmSource.h"
#include "core/WaitSource.h"

namespace frgcat {

struct AudioStatus {
  bool on = false;
  std::string reason;  // while off: why, as "no audio: " + reason says it
  bool operator==(const AudioStatus&) const = default;
};

// "audio on", or "no audio: REASON".
std::string describe(const AudioStatus& status);

class AudioCapture final : public WaitSource {
 public:
  static constexpr int kFirstDelayMs = 500;
  static constexpr int kMaxDelayMs = 5000;
  static constexpr int kStallMs = 1000;

  struct Seams {
    // CLOCK_REALTIME in microseconds, for the frames' capture times.
    std::function<std::int64_t()> wallUs;
    // Told each change of the status, the first one included.
    std::function<void(const AudioStatus&)> statusChanged;
  };

  // Opens nothing yet: the first serve does. The source and the fan-out
  // outlive it.
  AudioCapture(PcmSource& source, int kbps, AudioFanOut& fanOut, Seams seams);

  const AudioStatus& status() const { return status_; }

  int watch(std::vector<pollfd>& fds, std::int64_t nowMs) override;
  // Raises nothing: every failure of the device becomes the status.
  void serve(std::span<const pollfd> fds, std::int64_t nowMs) override;

 private:
  void tryOpen(std::int64_t nowMs);
  void readSamples(std::span<const pollfd> fds, std::int64_t nowMs);
  // Encodes every whole frame gathered; what is left waits for the rest.
  void encodeFrames(std::size_t held);
  void lose(const std::string& reason, std::int64_t nowMs);
  void report(AudioStatus status);

  PcmSource& source_;
  int kbps_;
  AudioFanOut& fanOut_;
  Seams seams_;
  std::unique_ptr<OpusVoiceEncoder> encoder_;  // while open
  std::vector<std::int16_t> pending_;
  std::int64_t lastSamplesMs_ = 0;     // while open: when samples last came
  std::int64_t lastServedMs_ = 0;      // when serve last ran
  std::optional<std::int64_t> dueMs_;  // while closed: the next try (none: at once)
  int delayMs_ = kFirstDelayMs;
  std::size_t watched_ = 0;  // how many descriptors watch appended
  std::optional<AudioStatus> reported_;
  AudioStatus status_{false, "not started"};
};

}  // namespace frgcat
