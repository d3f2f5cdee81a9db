// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiver's end of the line as the simulator uses it: a pseudo-terminal
// of its own (Pty) or a serial device it was given (DevicePort).
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace frgcat::sim {

class Line {
 public:
  virtual ~Line() = default;
  // The path the program opens.
  virtual const std::string& portPath() const = 0;
  // The descriptor to wait on; -1 once hung up.
  virtual int fd() const = 0;
  bool isOpen() const { return fd() >= 0; }
  // The line's settings now. Raises RunTimeError 57 on failure.
  virtual termios lineSettings() const = 0;
  // Reads what has arrived, without waiting; 0 when nothing is there.
  // Raises RunTimeError 57 on a read error.
  virtual std::size_t readSome(std::uint8_t* buffer, std::size_t size) = 0;
  // Writes as much as the line takes now; returns how much. Raises
  // RunTimeError 57 on a write error other than a full buffer.
  virtual std::size_t writeSome(const std::uint8_t* data, std::size_t size) = 0;
  // The receiver's side goes dead. Idempotent; raises nothing.
  virtual void hangUp() = 0;
};

// readSome and writeSome on a non-blocking descriptor, for either kind of
// line; what names the line in a RunTimeError 57 ("read pty: ...").
std::size_t readWithoutWaiting(int fd, std::uint8_t* buffer, std::size_t size, const std::string& what);
std::size_t writeWithoutWaiting(int fd, const std::uint8_t* data, std::size_t size, const std::string& what);

}  // namespace frgcat::sim
