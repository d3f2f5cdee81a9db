// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/os/ControlFifo.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/RunTimeError.h"

namespace frgcat::sim {

// Holds a FIFO open for the object's lifetime and splits what arrives into lines. made_ records
// whether the constructor created the path, so that a FIFO found there is left in place at the
// end. takeLines() drains the pipe and keeps an unfinished line in partial_ for the next call.
ControlFifo::ControlFifo(std::string path) : path_(std::move(path)) {
  struct stat existing {};
  // lstat() does not follow links, so a symbolic link is refused even when it points to a FIFO.
  if (lstat(path_.c_str(), &existing) == 0) {
    if (!S_ISFIFO(existing.st_mode)) throw RunTimeError(err::kFileAlreadyOpen, path_ + ": exists and is not a FIFO");
  } else {
    if (mkfifo(path_.c_str(), 0600) != 0) throw RunTimeError(err::kBadFileNameOrNumber, path_ + ": " + strerror(errno));
    made_ = true;
  }
  // Read and write: no writer ever means end of file, and opening never waits.
  fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) {
    // Saved first, because unlink() may overwrite errno before the message is made.
    const int saved = errno;
    if (made_) unlink(path_.c_str());
    throw RunTimeError(err::kBadFileNameOrNumber, path_ + ": " + strerror(saved));
  }
}

ControlFifo::~ControlFifo() {
  ::close(fd_);
  if (made_) unlink(path_.c_str());
}

std::vector<std::string> ControlFifo::takeLines() {
  std::vector<std::string> lines;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // The descriptor does not block, so a drained pipe ends the loop here with EAGAIN.
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == '\n') {
        lines.push_back(std::move(partial_));
        partial_.clear();
      } else if (partial_.size() < kMaxLine) {
        partial_.push_back(buffer[i]);
      } else {
        // The character that does not fit starts the next line: 300 characters and a line feed
        // give lines of 256 and 44.
        lines.push_back(std::move(partial_));
        partial_.assign(1, buffer[i]);
      }
    }
  }
  return lines;
}

}  // namespace frgcat::sim
