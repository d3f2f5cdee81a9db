// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/os/PortSymlink.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/RunTimeError.h"

namespace frgcat::sim {

// Publishes target under a fixed name while the object lives: the constructor swaps the link into
// place, and the destructor compares it with target_ before removing it.
PortSymlink::PortSymlink(std::string path, const std::string& target) : path_(std::move(path)), target_(target) {
  struct stat existing {};
  // lstat looks at the link itself, so even a dangling link is replaced.
  if (lstat(path_.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode))
    throw RunTimeError(err::kFileAlreadyOpen, path_ + ": exists and is not a symlink");
  // Made under a temporary name and renamed over the old link, so the name
  // never points nowhere.
  const std::string temporary = path_ + ".new" + std::to_string(getpid());
  // A leftover of the same name would make symlink fail with EEXIST.
  unlink(temporary.c_str());
  if (symlink(target_.c_str(), temporary.c_str()) != 0)
    throw RunTimeError(err::kBadFileNameOrNumber, temporary + ": " + strerror(errno));
  if (rename(temporary.c_str(), path_.c_str()) != 0) {
    // unlink may change errno, so the cause of the failed rename is kept first.
    const int saved = errno;
    unlink(temporary.c_str());
    throw RunTimeError(err::kBadFileNameOrNumber, path_ + ": " + strerror(saved));
  }
}

PortSymlink::~PortSymlink() {
  char buffer[4096];
  const ssize_t n = readlink(path_.c_str(), buffer, sizeof buffer);
  // readlink adds no terminating zero, hence the length. A link since pointed elsewhere stays.
  if (n >= 0 && std::string(buffer, static_cast<std::size_t>(n)) == target_) unlink(path_.c_str());
}

}  // namespace frgcat::sim
