// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/model/AudioSynth.h"

namespace frgcat::sim {
namespace {

struct Measure {
  double rms = 0;
  int peak = 0;
  int upCrossings = 0;  // of the zero line, negative to positive
};

Measure measure(const std::vector<std::int16_t>& samples) {
  Measure m;
  double sum = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    sum += double(samples[i]) * samples[i];
    m.peak = std::max(m.peak, std::abs(int(samples[i])));
    if (i > 0 && samples[i - 1] < 0 && samples[i] >= 0) ++m.upCrossings;
  }
  m.rms = std::sqrt(sum / double(samples.size()));
  return m;
}

TEST(AudioSynth, ToneFollowsTheMeterOverANoiseFloor) {
  const struct {
    std::uint8_t meter;
    double rms;  // expected, within 3 %
  } cases[] = {
      {255, 16000.0 / std::sqrt(2.0)},
      {128, 16000.0 * 128 / 255 / std::sqrt(2.0)},
      {32, 16000.0 * 32 / 255 / std::sqrt(2.0)},
      {0, 100.0 / std::sqrt(3.0)},  // the floor alone: uniform noise
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.meter));
    AudioSynth synth;
    // One second in chunks of 10 ms, as the simulator asks for it.
    std::vector<std::int16_t> second;
    for (int chunk = 0; chunk < 100; ++chunk) {
      std::vector<std::int16_t> part(480);
      synth.render(c.meter, part);
      second.insert(second.end(), part.begin(), part.end());
    }
    const Measure m = measure(second);
    EXPECT_NEAR(m.rms, c.rms, c.rms * 0.03);
    if (c.meter == 0) {
      EXPECT_LE(m.peak, 100);
      EXPECT_GT(m.upCrossings, 5000) << "noise, not a tone";
    } else {
      // 1 kHz whatever the chunking: the phase runs on across calls (the
      // first rise starts at zero and is not counted).
      EXPECT_EQ(m.upCrossings, 999);
      EXPECT_LE(m.peak, 16000 * c.meter / 255 + 101);
    }
  }
}

}  // namespace
}  // namespace frgcat::sim
