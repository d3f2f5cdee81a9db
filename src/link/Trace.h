// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The opt-in trace of the link (FRGCAT_TRACE): one line per event with a
// monotonic time stamp in seconds since the trace began; the first line of a
// run gives that start on the wall clock (UTC) and on CLOCK_MONOTONIC. Without a file it
// does nothing and costs nothing. It never waits for its file: a FIFO nobody
// reads, a full disk or a file size limit cost lines, counted, never time, and
// never leave part of a line.
#include <cstdint>
#include <string>
#include <string_view>

namespace frgcat {

class Trace {
 public:
  Trace() = default;  // disabled
  // Appends to path without waiting for it (a FIFO with no reader fails at
  // once); a path that cannot be opened leaves the trace disabled, and
  // problem() says why.
  explicit Trace(const std::string& path);
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  bool enabled() const { return fd_ >= 0; }
  void event(std::string_view text);
  // "tx" or "rx" and the bytes as hex.
  void bytes(std::string_view direction, const std::uint8_t* data, std::size_t size);

  // Lines that could not be written.
  long lost() const { return lost_; }
  // For the operator once the terminal is given back: why the trace is off or
  // lost lines ("frgcat: trace PATH: ..."); empty when nothing went wrong.
  std::string problem() const;

 private:
  // One whole line or nothing of it.
  void writeLine(const std::string& line);

  int fd_ = -1;
  std::string path_;
  bool pipeLike_ = false;     // a FIFO or socket: only writes up to PIPE_BUF are whole
  bool regularFile_ = false;  // a cut line can be taken back
  double startSeconds_ = 0;   // stamps count from the opening of the trace
  long lost_ = 0;
  int firstErrno_ = 0;  // of the first line lost; 0 for one that was too long for a pipe
  std::string openError_;
};

}  // namespace frgcat
