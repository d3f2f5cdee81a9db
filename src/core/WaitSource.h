// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work the program's one wait serves besides the keyboard: the network
// front's sockets, the receiver's live state. The console's wait for a key
// polls the terminal and every source's descriptors together, so a source is
// only served while the operator's code waits for a key, never in the middle
// of one of its frames.
#include <poll.h>

#include <cstdint>
#include <span>
#include <vector>

namespace frgcat {

class WaitSource {
 public:
  virtual ~WaitSource() = default;
  // Appends the descriptors to watch to fds; returns the longest the wait may
  // last in ms before serve is due (-1: no deadline of its own).
  virtual int watch(std::vector<pollfd>& fds, std::int64_t nowMs) = 0;
  // After the wait, when no key came: its own descriptors as watched, revents
  // filled in. Does the source's work; must not draw on the screen or wait
  // for a key, and should end within one exchange with the receiver.
  virtual void serve(std::span<const pollfd> fds, std::int64_t nowMs) = 0;
};

}  // namespace frgcat
