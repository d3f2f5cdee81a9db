#pragma once
// The terminal as the console sees it: bytes out, bytes in. A seam: the real
// one is PosixTerminal, tests use a fake.
#include <string>
#include <string_view>

namespace frgcat {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Writes every byte (looping on short writes). Raises StopRequested when
  // the terminal has gone away.
  virtual void write(std::string_view bytes) = 0;
  // Waits up to timeoutMs (0: not at all) for input and appends what has
  // arrived to out; returns false when nothing came. Returns early when a
  // signal arrives. Raises StopRequested when the terminal has gone away.
  virtual bool read(std::string& out, int timeoutMs) = 0;
  // True once after the terminal changed size: the next flush repaints all.
  virtual bool takeResize() = 0;
};

}  // namespace frgcat
