// SPDX-License-Identifier: GPL-3.0-or-later
// The capture and encoding path fed from a pipe in place of the sound card,
// on a clock the test turns.
#include <gtest/gtest.h>
#include <opus/opus.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/AudioCapture.h"
#include "audio/PipePcmSource.h"

namespace frgcat {
namespace {

using testing::PipePcmSource;
using testing::tone;

constexpr std::int64_t kWallStartUs = 1'767'225'600'000'000;  // any fixed wall clock

struct Rig {
  explicit Rig(int rate = 48000, int kbps = 24)
      : source(rate),
        capture(source, kbps, fanOut,
                {[this] { return wallUs; }, [this](const AudioStatus& s) { statuses.push_back(describe(s)); }}) {
    listener = fanOut.add();
  }
  // One pass of the wait at nowMs, as the program's loop makes it.
  void pass() {
    std::vector<pollfd> fds;
    capture.watch(fds, nowMs);
    for (pollfd& fd : fds) fd.revents = fd.events;
    capture.serve(fds, nowMs);
  }
  std::vector<AudioFanOut::Frame> frames() {
    std::vector<AudioFanOut::Frame> out;
    while (auto frame = fanOut.next(listener)) out.push_back(frame);
    return out;
  }

  PipePcmSource source;
  AudioFanOut fanOut;
  AudioCapture capture;
  AudioFanOut::ListenerId listener;
  std::int64_t nowMs = 0;
  std::int64_t wallUs = kWallStartUs;
  std::vector<std::string> statuses;
};

// The frames decoded at 48 kHz, as a page's decoder gives them.
std::vector<float> decode(const std::vector<AudioFanOut::Frame>& frames) {
  int error = 0;
  OpusDecoder* decoder = opus_decoder_create(48000, 1, &error);
  std::vector<float> out;
  for (const auto& frame : frames) {
    std::vector<float> pcm(960);
    const int n = opus_decode_float(decoder, frame->packet.data(), int(frame->packet.size()), pcm.data(), 960, 0);
    EXPECT_EQ(n, 960);
    out.insert(out.end(), pcm.begin(), pcm.begin() + std::max(n, 0));
  }
  opus_decoder_destroy(decoder);
  return out;
}

double rms(const std::vector<float>& samples, std::size_t from) {
  double sum = 0;
  for (std::size_t i = from; i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
  return std::sqrt(sum / double(samples.size() - from));
}

TEST(AudioCapture, EncodesEachRateIn20msFramesAtTheBitRateWithTheirCaptureTimes) {
  const struct {
    int rate;
    int kbps;
  } cases[] = {{48000, 24}, {16000, 24}, {8000, 6}, {48000, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz " + std::to_string(c.kbps) + " kbit/s");
    Rig rig(c.rate, c.kbps);
    rig.pass();  // opens
    ASSERT_TRUE(rig.source.isOpen());
    // Two seconds of a 1 kHz tone at half scale, in 10 ms reads; each read
    // leaves 5 ms in the card.
    std::vector<AudioFanOut::Frame> frames;
    for (int read = 0; read < 200; ++read) {
      rig.source.capture(tone(c.rate, 1000, 16384, 10, std::size_t(read) * std::size_t(c.rate) / 100));
      rig.nowMs += 10;
      rig.wallUs += 10'000;
      rig.source.held = std::size_t(c.rate / 200);
      rig.pass();
      for (auto& f : rig.frames()) frames.push_back(f);
    }
    ASSERT_EQ(frames.size(), 100u);
    EXPECT_EQ(rig.statuses, (std::vector<std::string>{"audio on"}));
    // Frame k's first sample was captured 20 ms after frame k-1's.
    for (std::size_t k = 1; k < frames.size(); ++k) EXPECT_EQ(frames[k]->captureUs - frames[k - 1]->captureUs, 20'000);
    // The last frame ended 5 ms before the last read: it began 25 ms before.
    EXPECT_EQ(frames.back()->captureUs, rig.wallUs - 25'000);
    std::size_t bytes = 0;
    for (const auto& f : frames) bytes += f->packet.size();
    EXPECT_NEAR(double(bytes) * 8 / 2 / 1000, c.kbps, c.kbps * 0.35) << "kbit/s";
    // The tone comes out of the decoder at about its level (half scale:
    // 0.354 RMS), after the codec's first frames settle.
    EXPECT_NEAR(rms(decode(frames), 48000 / 5), 0.354, 0.08);
  }
}

TEST(AudioCapture, AMissingDeviceIsNoAudioAndIsTriedAgainWithBackOffUntilSamplesFlow) {
  Rig rig;
  rig.source.failures = {"no such capture device", "no such capture device", "no such capture device",
                         "no such capture device", "no such capture device", "the device is busy"};
  // When each open comes: at once, then 0.5, 1, 2, 4 and 5 s after the one before.
  std::vector<std::int64_t> opensAt;
  for (; rig.nowMs <= 20'000; rig.nowMs += 50) {
    const int before = rig.source.opens;
    rig.pass();
    if (rig.source.opens > before) opensAt.push_back(rig.nowMs);
    if (rig.source.isOpen()) break;
  }
  EXPECT_EQ(opensAt, (std::vector<std::int64_t>{0, 500, 1500, 3500, 7500, 12500, 17500}));
  EXPECT_EQ(rig.statuses, (std::vector<std::string>{"no audio: test:pcm: no such capture device",
                                                    "no audio: test:pcm: the device is busy"}));
  EXPECT_TRUE(rig.source.isOpen());
  EXPECT_TRUE(rig.frames().empty());
  // The wait is never longer than the next try.
  std::vector<pollfd> fds;
  EXPECT_LE(rig.capture.watch(fds, rig.nowMs), AudioCapture::kStallMs);
}

TEST(AudioCapture, ADeviceThatStopsGivingSamplesIsNoAudioAndComesBack) {
  Rig rig;
  rig.pass();
  rig.source.capture(tone(48000, 1000, 8000, 100));
  rig.nowMs += 100;
  rig.pass();
  EXPECT_EQ(rig.frames().size(), 5u);
  // The loop held elsewhere for 3 s (a scan): an overrun, not silence.
  rig.nowMs += 3000;
  rig.pass();
  EXPECT_EQ(rig.statuses, (std::vector<std::string>{"audio on"}));
  rig.source.capture(tone(48000, 1000, 8000, 20));
  rig.nowMs += 20;
  rig.pass();
  EXPECT_EQ(rig.frames().size(), 1u);
  // The writer stops: nothing for a second.
  for (int i = 0; i < 10; ++i) {
    rig.nowMs += 100;
    rig.pass();
  }
  EXPECT_EQ(rig.statuses, (std::vector<std::string>{"audio on", "no audio: test:pcm: no sound for 1 s"}));
  EXPECT_FALSE(rig.source.isOpen());
  // Samples had flowed, so the first try is 0.5 s later, and it holds once
  // samples come again.
  rig.nowMs += 499;
  rig.pass();
  EXPECT_FALSE(rig.source.isOpen());
  rig.nowMs += 1;
  rig.pass();
  ASSERT_TRUE(rig.source.isOpen());
  rig.source.capture(tone(48000, 1000, 8000, 40));
  rig.nowMs += 40;
  rig.pass();
  EXPECT_EQ(rig.frames().size(), 2u);
  EXPECT_EQ(rig.statuses.back(), "audio on");
}

TEST(AudioCapture, NothingIsEncodedWhileNobodyListens) {
  Rig rig;
  rig.fanOut.remove(rig.listener);
  rig.pass();
  rig.source.capture(tone(48000, 1000, 8000, 100));
  rig.nowMs += 100;
  rig.pass();
  EXPECT_EQ(rig.capture.status().on, true);
  const AudioFanOut::ListenerId late = rig.fanOut.add();
  rig.source.capture(tone(48000, 1000, 8000, 20));
  rig.nowMs += 20;
  rig.pass();
  EXPECT_EQ(rig.fanOut.queued(late), 1u) << "only what came after it joined";
}

}  // namespace
}  // namespace frgcat
