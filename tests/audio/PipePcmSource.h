// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A capture device for the tests: the samples a test writes to a pipe, at the
// rate it says; opening fails with the reasons it queues first.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <numbers>
#include <string>
#include <vector>

#include "audio/PcmSource.h"

namespace frgcat::testing {

class PipePcmSource final : public PcmSource {
 public:
  explicit PipePcmSource(int rate = 48000) : rate_(rate) {}
  ~PipePcmSource() override { close(); }

  // The next opens fail with these reasons, one each, in order.
  std::deque<std::string> failures;
  // Every open asked for, the failed ones too.
  int opens = 0;

  const std::string& name() const override { return name_; }
  void open() override {
    ++opens;
    if (!failures.empty()) {
      const std::string reason = failures.front();
      failures.pop_front();
      throw AudioUnavailable(name_ + ": " + reason);
    }
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) throw AudioUnavailable("pipe");
    fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
    readFd_ = fds[0];
    writeFd_ = fds[1];
  }
  void close() override {
    if (readFd_ >= 0) ::close(readFd_);
    if (writeFd_ >= 0) ::close(writeFd_);
    readFd_ = writeFd_ = -1;
  }
  bool isOpen() const { return readFd_ >= 0; }
  int rate() const override { return rate_; }
  void watch(std::vector<pollfd>& fds) override { fds.push_back({readFd_, POLLIN, 0}); }
  std::size_t read(std::span<const pollfd>, std::vector<std::int16_t>& out) override {
    std::int16_t buffer[4096];
    for (ssize_t n; (n = ::read(readFd_, buffer, sizeof buffer)) > 0;) out.insert(out.end(), buffer, buffer + n / 2);
    return held;
  }

  // What the card "captured": the samples go into the pipe.
  void capture(const std::vector<std::int16_t>& samples) {
    const auto* bytes = reinterpret_cast<const char*>(samples.data());
    std::size_t left = samples.size() * 2;
    while (left > 0) {
      const ssize_t n = ::write(writeFd_, bytes, left);
      if (n <= 0) return;
      bytes += n;
      left -= std::size_t(n);
    }
  }
  std::size_t held = 0;  // what read says the device still holds

 private:
  std::string name_ = "test:pcm";
  int rate_;
  int readFd_ = -1;
  int writeFd_ = -1;
};

// ms of a tone at hz and peak, at rate, its phase going on from `from` samples.
inline std::vector<std::int16_t> tone(int rate, double hz, double peak, int ms, std::size_t from = 0) {
  std::vector<std::int16_t> samples(std::size_t(rate) * std::size_t(ms) / 1000);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = std::int16_t(std::lround(peak * std::sin(2 * std::numbers::pi * hz * double(from + i) / rate)));
  return samples;
}

}  // namespace frgcat::testing
