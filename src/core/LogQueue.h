// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lines for a descriptor that may stop taking them (a pipe nobody reads, a
// terminal held by Ctrl+S, a journal that is behind): kept in a bounded queue
// and written only as far as the descriptor takes them at once, so that the
// program's wait never stops on its own log. A line that finds the queue full
// is dropped and counted; the next line that gets in is preceded by
// "frgcat: N log lines dropped".
//
// The writes never block: a socket is sent to with MSG_DONTWAIT; a pipe or a
// terminal is opened afresh through /proc/self/fd, non-blocking, so that the
// descriptor the program shares with others keeps its flags; a regular file
// takes every write at once anyway.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "core/WaitSource.h"

namespace frgcat {

class LogQueue final : public WaitSource {
 public:
  static constexpr std::size_t kMaxQueuedBytes = std::size_t{32} * 1024;

  explicit LogQueue(int fd);
  ~LogQueue() override;
  LogQueue(const LogQueue&) = delete;
  LogQueue& operator=(const LogQueue&) = delete;

  // One whole line, its line end included; written now as far as it goes.
  void add(const std::string& line);
  // Watches the descriptor for room while lines wait; no deadline.
  int watch(std::vector<pollfd>& fds, std::int64_t nowMs) override;
  void serve(std::span<const pollfd> fds, std::int64_t nowMs) override;
  // At the end: what is left, for at most limitMs, then given up.
  void drain(int limitMs);

  std::size_t queuedBytes() const { return queuedBytes_; }
  std::size_t dropped() const { return dropped_; }

 private:
  enum class Way { Send, Write, Closed };
  void writeSome();

  int fd_;
  bool ownFd_ = false;
  Way way_ = Way::Write;
  std::deque<std::string> lines_;
  std::size_t queuedBytes_ = 0;
  std::size_t frontWritten_ = 0;  // of the first line, already out
  std::size_t dropped_ = 0;       // since the last line that got in
};

}  // namespace frgcat
