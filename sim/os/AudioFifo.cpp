// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/os/AudioFifo.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace frgcat::sim {

AudioFifo::AudioFifo(std::string path) : fifo_(std::move(path)) {
  // At 48 kHz a page is 43 ms; a smaller pipe is refused, a failure leaves
  // the default, which only lengthens the backlog a slow reader finds.
  (void)fcntl(fifo_.fd(), F_SETPIPE_SZ, static_cast<int>(kMaxChunkBytes));
}

bool AudioFifo::write(std::span<const std::int16_t> samples) {
  const std::size_t bytes = samples.size_bytes();
  for (;;) {
    const ssize_t n = ::write(fifo_.fd(), samples.data(), bytes);
    if (n < 0 && errno == EINTR) continue;
    return n == static_cast<ssize_t>(bytes);
  }
}

}  // namespace frgcat::sim
