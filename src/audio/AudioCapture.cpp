// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/AudioCapture.h"

#include <algorithm>
#include <stdexcept>

namespace frgcat {

// Runs a capture device inside a loop that calls watch before its wait and serve after it. While
// encoder_ is null the device counts as closed, and watch gives the time left until dueMs_, when
// serve tries to open it. Once open, samples gather in pending_ and leave it in whole frames.
// Failed openings, read errors and stalls all end in lose, which closes the device and sets the
// next try; report passes a status on only when it differs from the last one passed on.
std::string describe(const AudioStatus& status) { return status.on ? "audio on" : "no audio: " + status.reason; }

AudioCapture::AudioCapture(PcmSource& source, int kbps, AudioFanOut& fanOut, Seams seams)
    : source_(source), kbps_(kbps), fanOut_(fanOut), seams_(std::move(seams)) {}

int AudioCapture::watch(std::vector<pollfd>& fds, std::int64_t nowMs) {
  watched_ = 0;
  if (!encoder_) {
    if (!dueMs_) return 0;
    return static_cast<int>(std::clamp<std::int64_t>(*dueMs_ - nowMs, 0, kMaxDelayMs));
  }
  const std::size_t before = fds.size();
  source_.watch(fds);
  watched_ = fds.size() - before;
  // Ends the wait at the stall deadline even if the device stays silent: samples last seen at 5000
  // and now 5300 give 700 ms.
  return static_cast<int>(std::clamp<std::int64_t>(lastSamplesMs_ + kStallMs - nowMs, 0, kStallMs));
}

void AudioCapture::serve(std::span<const pollfd> fds, std::int64_t nowMs) {
  // The loop was away longer than a stall (a scan held it): the device has
  // overrun, not gone quiet; it gets a whole stall's time to show which.
  if (encoder_ && nowMs - lastServedMs_ > kStallMs / 2) lastSamplesMs_ = nowMs;
  lastServedMs_ = nowMs;
  if (!encoder_) {
    if (!dueMs_ || nowMs >= *dueMs_) tryOpen(nowMs);
    return;
  }
  readSamples(fds.first(std::min(watched_, fds.size())), nowMs);
}

void AudioCapture::tryOpen(std::int64_t nowMs) {
  try {
    source_.open();
    encoder_ = std::make_unique<OpusVoiceEncoder>(source_.rate(), kbps_);
  } catch (const AudioUnavailable& e) {
    lose(e.what(), nowMs);
    return;
  } catch (const std::invalid_argument& e) {
    source_.close();
    lose(source_.name() + ": " + e.what(), nowMs);
    return;
  }
  pending_.clear();
  lastSamplesMs_ = nowMs;
  // delayMs_ is left alone: only arriving samples reset it, so a device that opens but stays
  // silent is retried at growing intervals.
  dueMs_.reset();
}

void AudioCapture::readSamples(std::span<const pollfd> fds, std::int64_t nowMs) {
  // pending_ may still hold part of a frame, so only its growth shows that samples came.
  const std::size_t before = pending_.size();
  std::size_t held = 0;
  try {
    held = source_.read(fds, pending_);
  } catch (const AudioUnavailable& e) {
    lose(e.what(), nowMs);
    return;
  }
  if (pending_.size() > before) {
    lastSamplesMs_ = nowMs;
    delayMs_ = kFirstDelayMs;
    report({true, {}});
    encodeFrames(held);
  } else if (nowMs - lastSamplesMs_ >= kStallMs) {
    lose(source_.name() + ": no sound for " + std::to_string(kStallMs / 1000) + " s", nowMs);
  }
}

void AudioCapture::encodeFrames(std::size_t held) {
  const std::size_t frame = encoder_->frameSamples();
  const std::int64_t rate = encoder_->rate();
  // The last sample read left the card `held` samples ago.
  const std::int64_t endUs = seams_.wallUs() - static_cast<std::int64_t>(held) * 1'000'000 / rate;
  std::size_t start = 0;
  for (; pending_.size() - start >= frame; start += frame) {
    if (fanOut_.empty()) continue;  // nobody listens: no encoding at all
    const auto behind = static_cast<std::int64_t>(pending_.size() - start);
    // Dated by its first sample: with 1200 pending at 48 kHz, a 960-sample frame starts 25 ms
    // before endUs, and 240 samples wait for the next call.
    AudioFrame encoded{endUs - behind * 1'000'000 / rate, encoder_->encode(std::span(pending_).subspan(start, frame))};
    fanOut_.push(std::move(encoded));
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start));
}

void AudioCapture::lose(const std::string& reason, std::int64_t nowMs) {
  source_.close();
  encoder_.reset();
  pending_.clear();
  // The first failure after samples flowed retries soon; each further one
  // waits longer.
  dueMs_ = nowMs + delayMs_;
  delayMs_ = std::min(kMaxDelayMs, delayMs_ * 2);
  report({false, reason});
}

void AudioCapture::report(AudioStatus status) {
  status_ = std::move(status);
  if (reported_ && *reported_ == status_) return;
  reported_ = status_;
  if (seams_.statusChanged) seams_.statusChanged(status_);
}

}  // namespace frgcat
