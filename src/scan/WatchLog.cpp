// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/WatchLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace frgcat {

namespace {

// Keeps a CSV log on one descriptor, where each append is written out and then flushed. open()
// checks the header and cuts off a torn last row before it stores the descriptor in fd_, so after
// a failed check append() answers with an error. Failures come back as text made from errno, so
// reason() must run before another call can change it.
std::string reason(const std::string& path, const char* what) {
  return path + ": cannot " + what + ": " + std::strerror(errno);
}

// Writes all of text at the end; false with errno set when it fails.
bool writeAll(int fd, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    // A signal before any byte was written is no failure; a short write goes on from at.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    at += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

WatchLog::WatchLog(std::string path, std::string header) : path_(std::move(path)), header_(std::move(header)) {}

WatchLog::~WatchLog() { closeFile(); }

void WatchLog::closeFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::string WatchLog::open() {
  closeFile();
  wrongHeader_ = false;
  dropped_ = 0;
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return reason(path_, "open it");
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return path_ + ": not a regular file";
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  if (size > 0) {
    // A file shorter than the header and its LF cannot match and is refused too.
    std::string first(std::min<std::size_t>(size, header_.size() + 1), '\0');
    if (::pread(fd, first.data(), first.size(), 0) != static_cast<ssize_t>(first.size()) ||
        first.rfind(header_ + "\n", 0) != 0) {
      ::close(fd);
      wrongHeader_ = true;
      return path_ + ": has another header than " + header_ + ": not a log of this watch";
    }
    // A last row cut short by a crash goes: the rows go on after the last whole one.
    char last = '\n';
    // Steps back until the byte before end is an LF: with 100 bytes and the last LF at offset 89,
    // end is 90 and 10 bytes go.
    std::size_t end = size;
    while (end > 0 && ::pread(fd, &last, 1, static_cast<off_t>(end - 1)) == 1 && last != '\n') --end;
    if (end < size) {
      if (ftruncate(fd, static_cast<off_t>(end)) != 0) {
        std::string problem = reason(path_, "drop its last row cut short");
        ::close(fd);
        return problem;
      }
      dropped_ = size - end;
    }
  }
  fd_ = fd;
  // append() needs fd_, so it is set first.
  if (size == 0) return append(header_ + "\n");
  return {};
}

std::string WatchLog::append(const std::string& line) {
  if (fd_ < 0) {
    errno = EBADF;
    return reason(path_, "write");
  }
  if (!writeAll(fd_, line)) return reason(path_, "write");
  if (fdatasync(fd_) != 0) return reason(path_, "flush it to the disk");
  return {};
}

std::string WatchLog::reopen() { return open(); }

}  // namespace frgcat
