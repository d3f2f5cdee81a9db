// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiver's audio for the pages: the capture (a WaitSource of its own,
// served inside the front's), the pages that listen, each a listener of the
// one encoder's fan-out, and the frames moved to their sockets as each page
// takes more. A page asks with {"op":"listen","on":true}; every page with a
// token may listen, the viewer's too. Every page is told the capture's
// status as {"type":"audio","on":true,"text":"audio on"} when it opens and
// whenever it changes.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "audio/AudioCapture.h"
#include "audio/AudioFanOut.h"
#include "audio/PcmSource.h"

namespace frgcat {

class PageAudio {
 public:
  // Frames waiting in a page's own queue beyond which it is given no more
  // until it takes them: the fan-out drops its oldest meanwhile.
  static constexpr std::size_t kMaxWaitingFrames = 3;

  // source outlives it; wallUs: CLOCK_REALTIME in microseconds.
  PageAudio(PcmSource& source, int kbps, std::function<std::int64_t()> wallUs);

  WaitSource& capture() { return capture_; }
  // The status message for every page.
  std::string statusMessage() const;
  // True once after each change of the status.
  bool takeStatusChanged();

  void listen(std::uint64_t page, bool on);
  void closed(std::uint64_t page) { listen(page, false); }
  bool listening(std::uint64_t page) const { return listeners_.contains(page); }

  // Hands each listening page its frames while it has room: waiting(page)
  // says how many of its messages wait, send(page, bytes) queues one.
  void pump(const std::function<std::size_t(std::uint64_t)>& waiting,
            const std::function<void(std::uint64_t, std::string)>& send);

 private:
  std::function<std::int64_t()> wallUs_;
  AudioFanOut fanOut_;
  AudioCapture capture_;
  std::map<std::uint64_t, AudioFanOut::ListenerId> listeners_;
  bool statusChanged_ = false;
};

}  // namespace frgcat
