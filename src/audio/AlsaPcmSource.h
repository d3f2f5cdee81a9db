// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A named ALSA capture PCM ("default", "hw:1,0", "plughw:CARD=Device,DEV=0",
// a PCM of the user's asoundrc), non-blocking, through ALSA's own poll
// descriptors.
#include <string>

#include "audio/PcmSource.h"

// ALSA's own forward declaration, so that users of this header need not
// include its library's headers.
typedef struct _snd_pcm snd_pcm_t;  // NOLINT(bugprone-reserved-identifier,modernize-use-using)

namespace frgcat {

class AlsaPcmSource final : public PcmSource {
 public:
  // The rates tried, in order: Opus encodes each as it is.
  static constexpr int kRates[] = {48000, 16000, 8000};
  // The device's buffer: long enough to ride out a slow pass of the loop,
  // short enough that what waits in it adds little delay.
  static constexpr unsigned kBufferUs = 100'000;
  static constexpr unsigned kPeriodUs = 10'000;

  explicit AlsaPcmSource(std::string name) : name_(std::move(name)) {}
  ~AlsaPcmSource() override;
  AlsaPcmSource(const AlsaPcmSource&) = delete;
  AlsaPcmSource& operator=(const AlsaPcmSource&) = delete;

  const std::string& name() const override { return name_; }
  void open() override;
  void close() override;
  int rate() const override { return rate_; }
  void watch(std::vector<pollfd>& fds) override;
  std::size_t read(std::span<const pollfd> fds, std::vector<std::int16_t>& out) override;

 private:
  // Raises AudioUnavailable with the device's name and ALSA's reason.
  [[noreturn]] void fail(const char* what, int error);
  void configure();

  std::string name_;
  snd_pcm_t* pcm_ = nullptr;
  int rate_ = 0;
  std::size_t fdCount_ = 0;
};

}  // namespace frgcat
