// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/PageAudio.h"

#include <nlohmann/json.hpp>

#include "audio/AudioMessage.h"

namespace frgcat {

// Passes one capture's encoded frames to every page that listens. The capture feeds fanOut_,
// listen gives a page its own queue there, and pump empties the queues as far as each page has
// room. A status change only sets a flag, which takeStatusChanged reads and clears.
PageAudio::PageAudio(PcmSource& source, int kbps, std::function<std::int64_t()> wallUs)
    : wallUs_(std::move(wallUs)),
      capture_(source, kbps, fanOut_, {wallUs_, [this](const AudioStatus&) { statusChanged_ = true; }}) {}

std::string PageAudio::statusMessage() const {
  const AudioStatus& status = capture_.status();
  return nlohmann::json{{"type", "audio"}, {"on", status.on}, {"text", describe(status)}}.dump();
}

bool PageAudio::takeStatusChanged() {
  const bool was = statusChanged_;
  statusChanged_ = false;
  return was;
}

void PageAudio::listen(std::uint64_t page, bool on) {
  const auto found = listeners_.find(page);
  // Asking twice changes nothing: a second "on" keeps the queue, and an "off" for a page that
  // never listened, as when it closes, is passed over.
  if (on && found == listeners_.end()) listeners_.emplace(page, fanOut_.add());
  if (!on && found != listeners_.end()) {
    fanOut_.remove(found->second);
    listeners_.erase(found);
  }
}

void PageAudio::pump(const std::function<std::size_t(std::uint64_t)>& waiting,
                     const std::function<void(std::uint64_t, std::string)>& send) {
  for (const auto& [page, listener] : listeners_) {
    // With two messages waiting a page gets one more, with three none. send must raise what
    // waiting reports, or the whole queue goes out.
    while (fanOut_.queued(listener) > 0 && waiting(page) < kMaxWaitingFrames) {
      const AudioFanOut::Frame frame = fanOut_.next(listener);
      const std::vector<std::uint8_t> message = audioMessage(*frame, wallUs_());
      send(page, std::string(message.begin(), message.end()));
    }
  }
}

}  // namespace frgcat
