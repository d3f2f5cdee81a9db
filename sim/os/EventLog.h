// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulator's log: one line per event, time-stamped in seconds since
// start, written with one write() each so that a reader never sees half a
// line and never waits for a buffer to flush.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace frgcat::sim {

// "00 0A 42 01 0A": upper-case hex, one blank between bytes.
std::string hexBytes(std::span<const std::uint8_t> bytes);
// "12.345678 text\n" for an elapsed time in nanoseconds.
std::string formatLogLine(std::int64_t elapsedNs, std::string_view text);

class EventLog {
 public:
  // An empty path makes a log that writes nothing. Raises RunTimeError 52
  // when the file cannot be created.
  EventLog(const std::string& path, std::int64_t startNs);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // Appends one line stamped nowNs. A failed write is dropped: losing a log
  // line must not stop the receiver.
  void write(std::int64_t nowNs, std::string_view text);

 private:
  int fd_ = -1;
  std::int64_t startNs_;
};

}  // namespace frgcat::sim
