// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/WaitSet.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "core/RunTimeError.h"
#include "core/Signals.h"
#include "core/StopRequest.h"

namespace frgcat {

// One wait is a pair of calls: watch() records the sources and where each one's descriptors start,
// and serve() cuts fds by that record, so it needs the fds the latest watch() filled.
void WaitSet::remove(WaitSource& source) { std::erase(sources_, &source); }

int WaitSet::watch(std::vector<pollfd>& fds, int timeoutMs, std::int64_t nowMs) {
  watched_ = sources_;
  firsts_.clear();
  for (WaitSource* source : watched_) {
    firsts_.push_back(fds.size());
    const int due = source->watch(fds, nowMs);
    // A negative due sets no deadline: from -1, dues of 200, -1 and 50 give 200, 200, then 50.
    if (due >= 0) timeoutMs = timeoutMs < 0 ? due : std::min(timeoutMs, due);
  }
  // Closes the last slice: after one caller descriptor, sources adding 2 and 0 give {1, 3, 3}.
  firsts_.push_back(fds.size());
  return timeoutMs;
}

void WaitSet::serve(std::span<const pollfd> fds, std::int64_t nowMs) {
  const std::vector<WaitSource*> sources = watched_;  // a source may remove itself while served
  // Copied because a nested watch(), as in serveReadyNow, rewrites both members.
  const std::vector<std::size_t> firsts = firsts_;
  for (std::size_t i = 0; i < sources.size(); ++i)
    sources[i]->serve(fds.subspan(firsts[i], firsts[i + 1] - firsts[i]), nowMs);
}

void serveReadyNow(WaitSet& waits, const Clock& clock) {
  std::vector<pollfd> fds;
  waits.watch(fds, 0, clock.nowMs());
  if (::poll(fds.data(), fds.size(), 0) < 0) return;
  waits.serve(fds, clock.nowMs());
}

void serveUntilStopped(WaitSet& waits, const Clock& clock) {
  std::vector<pollfd> fds;
  for (;;) {
    processStopRequest().throwIfRequested();
    fds.clear();
    const int timeout = waits.watch(fds, -1, clock.nowMs());
    if (pollUnlessStopped(fds, timeout) < 0 && errno != EINTR)
      throw RunTimeError(err::kDeviceIoError, std::string("poll: ") + std::strerror(errno));
    // Reached after EINTR too, with the time read anew after the wait.
    waits.serve(fds, clock.nowMs());
  }
}

}  // namespace frgcat
