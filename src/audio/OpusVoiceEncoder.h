// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// libopus set for a receiver's voice band: 20 ms mono frames at a bit rate of
// 6 to 64 kbit/s, tuned for speech, the audio band held to wideband (8 kHz),
// which holds all an AM or SSB filter lets through.
#include <cstdint>
#include <span>
#include <vector>

struct OpusEncoder;

namespace frgcat {

class OpusVoiceEncoder {
 public:
  static constexpr int kFrameMs = 20;
  static constexpr int kDefaultKbps = 24;
  static constexpr int kMinKbps = 6;
  static constexpr int kMaxKbps = 64;

  // rate: 8000, 12000, 16000, 24000 or 48000. Raises std::invalid_argument
  // for another rate or a bit rate outside 6 to 64.
  OpusVoiceEncoder(int rate, int kbps);
  ~OpusVoiceEncoder();
  OpusVoiceEncoder(const OpusVoiceEncoder&) = delete;
  OpusVoiceEncoder& operator=(const OpusVoiceEncoder&) = delete;

  int rate() const { return rate_; }
  // Samples in one frame: rate / 50.
  std::size_t frameSamples() const { return static_cast<std::size_t>(rate_ / (1000 / kFrameMs)); }
  // One frame of exactly frameSamples() samples as an Opus packet. Raises
  // std::invalid_argument for another size, std::runtime_error when libopus
  // fails.
  std::vector<std::uint8_t> encode(std::span<const std::int16_t> frame);

 private:
  int rate_;
  OpusEncoder* encoder_ = nullptr;
};

}  // namespace frgcat
