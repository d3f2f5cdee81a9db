// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terminal as the console sees it: bytes out, bytes in. A seam: the real
// one is PosixTerminal, tests use a fake.
#include <poll.h>

#include <span>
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
  // As read, and watches the descriptors of extra in the same wait, filling
  // in their revents. This one ignores them; a terminal with descriptors of
  // its own waits on all together.
  virtual bool readWatching(std::string& out, int timeoutMs, std::span<pollfd> extra) {
    for (pollfd& fd : extra) fd.revents = 0;
    return read(out, timeoutMs);
  }
  // True when a read would find input at once; never waits. A terminal that
  // cannot tell says true, and the caller's read without waiting finds out.
  virtual bool inputWaiting() { return true; }
  // True once after the terminal changed size or was taken again after a
  // stop: the next flush repaints all.
  virtual bool takeResize() = 0;
  // Ctrl+Z was typed: stop the program as the shell's job control would
  // (the terminal is given back meanwhile), returning once it is continued.
  // This one does nothing: a terminal without job control.
  virtual void suspend() {}
};

}  // namespace frgcat
