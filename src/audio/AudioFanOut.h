// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one encoder's frames, to every listening page: a queue per listener,
// bounded, so that a page that falls behind loses frames and never the
// server's memory. The oldest frames go first: a listener that catches up
// hears the present. A frame is shared, not copied, between the queues.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "audio/AudioFrame.h"

namespace frgcat {

class AudioFanOut {
 public:
  // 500 ms of 20 ms frames: more than any page's jitter buffer wants.
  static constexpr std::size_t kMaxQueued = 25;
  using ListenerId = std::uint64_t;
  using Frame = std::shared_ptr<const AudioFrame>;

  // Called after each push that reached at least one listener, so that the
  // sender can ask to be woken when its sockets take more.
  explicit AudioFanOut(std::function<void()> pushed = {}) : pushed_(std::move(pushed)) {}

  ListenerId add();
  // A listener not (or no longer) there is ignored.
  void remove(ListenerId id);
  bool empty() const { return queues_.empty(); }
  std::size_t listeners() const { return queues_.size(); }

  // Queues the frame for every listener, dropping each full queue's oldest.
  void push(AudioFrame frame);
  // The listener's next frame, taken off its queue; null when it has none or
  // is not there.
  Frame next(ListenerId id);
  std::size_t queued(ListenerId id) const;
  // Frames the listener lost to a full queue, since it was added.
  std::uint64_t dropped(ListenerId id) const;

 private:
  struct Queue {
    std::deque<Frame> frames;
    std::uint64_t dropped = 0;
  };
  std::function<void()> pushed_;
  std::map<ListenerId, Queue> queues_;
  ListenerId nextId_ = 1;
};

}  // namespace frgcat
