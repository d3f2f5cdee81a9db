// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/AudioFanOut.h"

namespace frgcat {

// Fans encoded frames out by listener id: push puts one shared frame on every queue, and next
// takes frames off a single queue, oldest first. Ids count up and are not handed out again, so the
// id of a removed listener finds nothing rather than another's queue.
AudioFanOut::ListenerId AudioFanOut::add() {
  const ListenerId id = nextId_++;
  queues_.emplace(id, Queue{});
  return id;
}

void AudioFanOut::remove(ListenerId id) { queues_.erase(id); }

void AudioFanOut::push(AudioFrame frame) {
  if (queues_.empty()) return;
  const Frame shared = std::make_shared<const AudioFrame>(std::move(frame));
  for (auto& [id, queue] : queues_) {
    // Checked before the append, so a queue never exceeds kMaxQueued: a 26th waiting frame pushes
    // out the first.
    if (queue.frames.size() >= kMaxQueued) {
      queue.frames.pop_front();
      ++queue.dropped;
    }
    queue.frames.push_back(shared);
  }
  if (pushed_) pushed_();
}

AudioFanOut::Frame AudioFanOut::next(ListenerId id) {
  const auto found = queues_.find(id);
  if (found == queues_.end() || found->second.frames.empty()) return nullptr;
  Frame frame = std::move(found->second.frames.front());
  found->second.frames.pop_front();
  return frame;
}

std::size_t AudioFanOut::queued(ListenerId id) const {
  const auto found = queues_.find(id);
  return found == queues_.end() ? 0 : found->second.frames.size();
}

std::uint64_t AudioFanOut::dropped(ListenerId id) const {
  const auto found = queues_.find(id);
  return found == queues_.end() ? 0 : found->second.dropped;
}

}  // namespace frgcat
