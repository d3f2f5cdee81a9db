// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/os/NamedFifo.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "core/RunTimeError.h"

namespace frgcat::sim {

// Takes over a pipe already at the path or makes one, holds a single descriptor open on it, and
// removes the path at the end only if made_ is set.
NamedFifo::NamedFifo(std::string path) : path_(std::move(path)) {
  struct stat existing {};
  if (lstat(path_.c_str(), &existing) == 0) {
    if (!S_ISFIFO(existing.st_mode)) throw RunTimeError(err::kFileAlreadyOpen, path_ + ": exists and is not a FIFO");
  } else {
    if (mkfifo(path_.c_str(), 0600) != 0) throw RunTimeError(err::kBadFileNameOrNumber, path_ + ": " + strerror(errno));
    made_ = true;
  }
  fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) {
    // unlink can overwrite errno, so the reason is kept first; the destructor does not run after a
    // throwing constructor.
    const int saved = errno;
    if (made_) unlink(path_.c_str());
    throw RunTimeError(err::kBadFileNameOrNumber, path_ + ": " + strerror(saved));
  }
}

NamedFifo::~NamedFifo() {
  ::close(fd_);
  if (made_) unlink(path_.c_str());
}

}  // namespace frgcat::sim
