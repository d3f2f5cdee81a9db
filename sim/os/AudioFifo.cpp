// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/os/AudioFifo.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/RunTimeError.h"

namespace frgcat::sim {

AudioFifo::AudioFifo(std::string path) : path_(std::move(path)) {
  struct stat existing {};
  if (lstat(path_.c_str(), &existing) == 0) {
    if (!S_ISFIFO(existing.st_mode)) throw RunTimeError(err::kFileAlreadyOpen, path_ + ": exists and is not a FIFO");
  } else {
    if (mkfifo(path_.c_str(), 0600) != 0) throw RunTimeError(err::kBadFileNameOrNumber, path_ + ": " + strerror(errno));
    made_ = true;
  }
  // Read and write: opening never waits for a reader, and a reader that
  // leaves never turns a write into SIGPIPE.
  fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) {
    const int saved = errno;
    if (made_) unlink(path_.c_str());
    throw RunTimeError(err::kBadFileNameOrNumber, path_ + ": " + strerror(saved));
  }
  // At 48 kHz a page is 43 ms; a smaller pipe is refused, a failure leaves
  // the default, which only lengthens the backlog a slow reader finds.
  (void)fcntl(fd_, F_SETPIPE_SZ, static_cast<int>(kMaxChunkBytes));
}

AudioFifo::~AudioFifo() {
  ::close(fd_);
  if (made_) unlink(path_.c_str());
}

bool AudioFifo::write(std::span<const std::int16_t> samples) {
  const std::size_t bytes = samples.size_bytes();
  for (;;) {
    const ssize_t n = ::write(fd_, samples.data(), bytes);
    if (n < 0 && errno == EINTR) continue;
    return n == static_cast<ssize_t>(bytes);
  }
}

}  // namespace frgcat::sim
