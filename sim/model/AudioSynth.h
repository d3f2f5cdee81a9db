// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tuned frequency sounds like, for the receiver's line out: a steady
// 1 kHz tone whose amplitude follows the S-meter (a carrier heard through the
// detector), over a noise floor that is always there. 48 kHz, 16-bit mono.
// Pure: the noise comes from a fixed generator, so a run is repeatable.
#include <cstdint>
#include <span>

namespace frgcat::sim {

class AudioSynth {
 public:
  static constexpr int kRate = 48000;
  static constexpr double kToneHz = 1000.0;
  // The tone's peak at a full-scale meter (255), and the noise floor's peak:
  // about -6 dBFS and -50 dBFS.
  static constexpr double kTonePeak = 16000.0;
  static constexpr double kNoisePeak = 100.0;

  // Fills out with the next samples for this meter reading; the tone's phase
  // and the noise go on from the previous call.
  void render(std::uint8_t meter, std::span<std::int16_t> out);

 private:
  double phase_ = 0.0;  // in turns, 0 to 1
  std::uint32_t noise_ = 0x12345678u;
};

}  // namespace frgcat::sim
