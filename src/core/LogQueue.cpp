// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/LogQueue.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace frgcat {

// Queues log lines and writes them without holding up the caller. The constructor picks the way
// out by descriptor type: sockets are sent to, pipes and character devices are reopened
// non-blocking if possible, the rest is written as given, and a failed fstat closes the queue.
// add, serve and drain all go through writeSome, which empties the queue from the front. Once the
// way is Closed, lines are discarded silently.
LogQueue::LogQueue(int fd) : fd_(fd) {
  struct stat about {};
  if (::fstat(fd, &about) != 0) {
    way_ = Way::Closed;
  } else if (S_ISSOCK(about.st_mode)) {
    way_ = Way::Send;
  } else if (S_ISFIFO(about.st_mode) || S_ISCHR(about.st_mode)) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int own = ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (own >= 0) {
      fd_ = own;
      ownFd_ = true;
    }
    // Without /proc the shared descriptor is written, only when poll finds room.
  }
}

LogQueue::~LogQueue() {
  if (ownFd_) ::close(fd_);
}

void LogQueue::add(const std::string& line) {
  if (way_ == Way::Closed) return;
  // The limit is 32768 bytes: with 32700 queued, a line of 68 still fits and one of 69 is dropped.
  // A partly written front line counts in full until its last byte is out.
  if (queuedBytes_ + line.size() > kMaxQueuedBytes) {
    ++dropped_;
    return;
  }
  if (dropped_ > 0) {
    std::string notice = "frgcat: " + std::to_string(dropped_) + " log lines dropped\n";
    // Counted before the move, after which the notice's size can no longer be relied on.
    queuedBytes_ += notice.size();
    lines_.push_back(std::move(notice));
    dropped_ = 0;
  }
  queuedBytes_ += line.size();
  lines_.push_back(line);
  writeSome();
}

int LogQueue::watch(std::vector<pollfd>& fds, std::int64_t) {
  if (!lines_.empty() && way_ != Way::Closed) fds.push_back({fd_, POLLOUT, 0});
  return -1;
}

void LogQueue::serve(std::span<const pollfd> fds, std::int64_t) {
  // Any event counts, errors and hang-ups too: the write then fails and writeSome closes the
  // queue.
  if (!fds.empty() && fds[0].revents != 0) writeSome();
}

void LogQueue::writeSome() {
  while (!lines_.empty() && way_ != Way::Closed) {
    const std::string& line = lines_.front();
    const char* from = line.data() + frontWritten_;
    const std::size_t left = line.size() - frontWritten_;
    ssize_t wrote = 0;
    if (way_ == Way::Send) {
      wrote = ::send(fd_, from, left, MSG_DONTWAIT | MSG_NOSIGNAL);
    } else {
      if (!ownFd_) {
        // The shared descriptor may block: written only when it has room now.
        pollfd room{fd_, POLLOUT, 0};
        if (::poll(&room, 1, 0) != 1 || (room.revents & POLLOUT) == 0) return;
      }
      wrote = ::write(fd_, from, left);
    }
    if (wrote < 0) {
      if (errno == EINTR) continue;
      // No room now: the line and frontWritten_ stay, so the next call resumes at the same byte.
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      // Nobody to read it any more (EPIPE, EBADF, EIO): nothing more is kept.
      way_ = Way::Closed;
      lines_.clear();
      queuedBytes_ = 0;
      return;
    }
    // If 60 of 100 bytes went out, the next round starts at byte 60 with 40 left.
    frontWritten_ += static_cast<std::size_t>(wrote);
    if (frontWritten_ == line.size()) {
      // Must come before pop_front, which destroys the string that line refers to.
      queuedBytes_ -= line.size();
      lines_.pop_front();
      frontWritten_ = 0;
    }
  }
}

void LogQueue::drain(int limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  writeSome();
  while (!lines_.empty() && way_ != Way::Closed) {
    // Worked out anew each round, so signals and partial writes do not extend the limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd room{fd_, POLLOUT, 0};
    if (::poll(&room, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return;
    writeSome();
  }
}

}  // namespace frgcat
