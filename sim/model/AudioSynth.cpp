// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/model/AudioSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace frgcat::sim {

void AudioSynth::render(std::uint8_t meter, std::span<std::int16_t> out) {
  // Meter 51 gives a peak of 3200; meter 0 leaves only the noise.
  const double tone = kTonePeak * meter / 255.0;
  for (std::int16_t& sample : out) {
    // xorshift32: cheap, fixed, and white enough for a floor.
    noise_ ^= noise_ << 13;
    noise_ ^= noise_ >> 17;
    noise_ ^= noise_ << 5;
    // Scales the 32-bit value to -100 to 100.
    const double noise = kNoisePeak * (static_cast<double>(noise_) / 4294967295.0 * 2.0 - 1.0);
    const double value = tone * std::sin(2.0 * std::numbers::pi * phase_) + noise;
    sample = static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
    // A step of 1/48 turn, so 48 samples make one cycle; wrapping at 1 keeps the phase precise
    // over long runs.
    phase_ += kToneHz / kRate;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

}  // namespace frgcat::sim
