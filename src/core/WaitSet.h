// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one wait over its sources (the network fronts' sockets, the
// recovery, the dial follower, the log queue), written once for the screen,
// the server and every form: a source is registered, the set gathers every
// source's descriptors behind the caller's own and bounds the wait by the
// earliest deadline, and after the wait serves each source with its own
// descriptors as watched. A new front adds a source, not a loop.
//
// The screen's wait polls the terminal with the set's descriptors and serves
// the set only when no key came: a key always comes first. The server has no
// terminal: serveUntilStopped is its whole loop.
#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/Clock.h"
#include "core/WaitSource.h"

namespace frgcat {

class WaitSet {
 public:
  void add(WaitSource& source) { sources_.push_back(&source); }
  void remove(WaitSource& source);
  bool empty() const { return sources_.empty(); }

  // Appends every source's descriptors to fds; returns timeoutMs (-1: none)
  // bounded by the earliest deadline a source asks for.
  int watch(std::vector<pollfd>& fds, int timeoutMs, std::int64_t nowMs);
  // After the wait: each source served with its own descriptors of fds, as
  // the last watch appended them. A source may remove itself meanwhile.
  void serve(std::span<const pollfd> fds, std::int64_t nowMs);

 private:
  std::vector<WaitSource*> sources_;
  std::vector<WaitSource*> watched_;  // the sources of the last watch, in order
  std::vector<std::size_t> firsts_;   // where each one's descriptors start, and the end
};

// What the sources have ready now, served without waiting (a poll of 0 ms):
// for a front that lets another's clients in while it holds the line.
void serveReadyNow(WaitSet& waits, const Clock& clock);

// Serves the set until a stop signal (raising StopRequested): one poll over
// every source, the stop signals let in only while it waits, then each
// source served. A poll that fails otherwise raises RunTimeError 57.
[[noreturn]] void serveUntilStopped(WaitSet& waits, const Clock& clock);

}  // namespace frgcat
