// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/AlsaPcmSource.h"

#include <alsa/asoundlib.h>
#include <errno.h>

#include <array>

namespace frgcat {

namespace {
// ALSA's reasons are terse ("No such file or directory" for a PCM that is not
// defined); say what it means for a capture device.
std::string reasonFor(int error) {
  // ALSA returns errno values negated, so the sign is turned back to match the cases.
  switch (-error) {
    case ENOENT: return "no such capture device";
    case EBUSY: return "the device is busy (another program captures from it)";
    case ENODEV: return "the device is gone (unplugged?)";
    default: return snd_strerror(error);
  }
}
// ALSA's library writes its complaints to stderr, over the screen; the
// reason is given with the status instead.
void quiet(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

AlsaPcmSource::~AlsaPcmSource() { close(); }

// Closes the device before throwing, so whoever catches finds pcm_ null and can open again. A null
// what leaves the step out of the message, as for a failed open.
void AlsaPcmSource::fail(const char* what, int error) {
  close();
  std::string reason = name_ + ": ";
  if (what != nullptr) reason += std::string(what) + ": ";
  throw AudioUnavailable(reason + reasonFor(error));
}

void AlsaPcmSource::open() {
  close();
  snd_lib_error_set_handler(quiet);
  if (const int e = snd_pcm_open(&pcm_, name_.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK); e < 0) {
    // fail calls close, which must not be handed a PCM that never opened.
    pcm_ = nullptr;
    fail(nullptr, e);
  }
  configure();
  if (const int e = snd_pcm_prepare(pcm_); e < 0) fail("prepare", e);
  // Capture must be running before the descriptors can report samples; a stream that is only
  // prepared would never wake the loop.
  if (const int e = snd_pcm_start(pcm_); e < 0) fail("start", e);
  const int count = snd_pcm_poll_descriptors_count(pcm_);
  if (count <= 0) fail("poll descriptors", count < 0 ? count : -EINVAL);
  fdCount_ = static_cast<std::size_t>(count);
}

void AlsaPcmSource::configure() {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  if (const int e = snd_pcm_hw_params_any(pcm_, hw); e < 0) fail("settings", e);
  if (const int e = snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED); e < 0)
    fail("interleaved access", e);
  if (const int e = snd_pcm_hw_params_set_format(pcm_, hw, SND_PCM_FORMAT_S16_LE); e < 0)
    fail("16-bit samples (try plughw:)", e);
  if (const int e = snd_pcm_hw_params_set_channels(pcm_, hw, 1); e < 0) fail("mono (try plughw:)", e);
  rate_ = 0;
  for (const int rate : kRates) {
    // The test leaves hw as it is, and direction 0 asks for the exact rate: a card that does only
    // 44100 passes none of the three and ends with rate_ at 0.
    if (snd_pcm_hw_params_test_rate(pcm_, hw, static_cast<unsigned>(rate), 0) == 0) {
      rate_ = rate;
      break;
    }
  }
  if (rate_ == 0) fail("48, 16 or 8 kHz (try plughw:)", -EINVAL);
  if (const int e = snd_pcm_hw_params_set_rate(pcm_, hw, static_cast<unsigned>(rate_), 0); e < 0) fail("rate", e);
  unsigned bufferUs = kBufferUs;
  unsigned periodUs = kPeriodUs;
  int dir = 0;
  // The near calls write back the closest time the card allows. The buffer comes first, so the
  // period is fitted to it: as asked, 100 ms and 10 ms are 4800 and 480 samples at 48 kHz.
  if (const int e = snd_pcm_hw_params_set_buffer_time_near(pcm_, hw, &bufferUs, &dir); e < 0) fail("buffer", e);
  if (const int e = snd_pcm_hw_params_set_period_time_near(pcm_, hw, &periodUs, &dir); e < 0) fail("period", e);
  if (const int e = snd_pcm_hw_params(pcm_, hw); e < 0) fail("settings", e);
}

// Clearing pcm_ makes a second close do nothing and turns watch and read into no-ops until the
// next open. rate_ keeps its last value.
void AlsaPcmSource::close() {
  if (pcm_ == nullptr) return;
  snd_pcm_close(pcm_);
  pcm_ = nullptr;
  fdCount_ = 0;
}

void AlsaPcmSource::watch(std::vector<pollfd>& fds) {
  if (pcm_ == nullptr) return;
  const std::size_t first = fds.size();
  fds.resize(first + fdCount_);
  const int n = snd_pcm_poll_descriptors(pcm_, fds.data() + first, static_cast<unsigned>(fdCount_));
  // Cuts off entries ALSA did not fill; on an error the caller's list is back at its old length.
  fds.resize(first + static_cast<std::size_t>(n < 0 ? 0 : n));
}

std::size_t AlsaPcmSource::read(std::span<const pollfd> fds, std::vector<std::int16_t>& out) {
  if (pcm_ == nullptr) return 0;
  // ALSA can interpret the poll results only from its full set of descriptors, so with any other
  // count the check is skipped and the read below shows the device's state.
  if (fds.size() == fdCount_ && fdCount_ > 0) {
    std::vector<pollfd> copy(fds.begin(), fds.end());
    unsigned short revents = 0;
    snd_pcm_poll_descriptors_revents(pcm_, copy.data(), static_cast<unsigned>(copy.size()), &revents);
    if ((revents & POLLERR) != 0 && snd_pcm_state(pcm_) == SND_PCM_STATE_DISCONNECTED) fail(nullptr, -ENODEV);
  }
  std::array<std::int16_t, 960> chunk;
  for (;;) {
    const snd_pcm_sframes_t n = snd_pcm_readi(pcm_, chunk.data(), chunk.size());
    if (n > 0) {
      out.insert(out.end(), chunk.begin(), chunk.begin() + n);
      continue;
    }
    if (n == -EAGAIN || n == 0) break;
    // An overrun (the loop was slow) or a suspend loses samples; the stream
    // goes on. Anything else is the device failing.
    if (n == -EPIPE || n == -ESTRPIPE) {
      // After an overrun the stream is only prepared again and needs a start. After a suspend it
      // may already have resumed, and then start gives -EBADFD, which is no failure.
      if (const int e = snd_pcm_recover(pcm_, static_cast<int>(n), 1); e < 0) fail("recover", e);
      if (const int e = snd_pcm_start(pcm_); e < 0 && e != -EBADFD) fail("start", e);
      continue;
    }
    fail(nullptr, static_cast<int>(n));
  }
  // Samples that came in after the last read; the caller uses the count to date its frames. An
  // error here counts as none.
  const snd_pcm_sframes_t held = snd_pcm_avail(pcm_);
  return held > 0 ? static_cast<std::size_t>(held) : 0;
}

}  // namespace frgcat
