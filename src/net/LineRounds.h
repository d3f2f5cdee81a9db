// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The order in which the clients waiting for the receiver take the line: in
// rounds, one exchange each, in turn, however many commands each has queued.
// A client that has just had its turn goes behind every other, so with N
// clients waiting none waits longer than the N-1 exchanges of the others
// (one round), and one that pipelines many commands cannot go ahead of them.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace frgcat {

class LineRounds {
 public:
  using ClientId = std::uint64_t;

  // A new client: last in turn.
  void join(ClientId id);
  // A client gone; one not known is ignored.
  void leave(ClientId id);
  // The first client in turn for which waiting is true, moved behind every
  // other; nothing when none is waiting (the order stays as it was).
  std::optional<ClientId> next(const std::function<bool(ClientId)>& waiting);
  std::size_t size() const { return order_.size(); }

 private:
  std::deque<ClientId> order_;
};

}  // namespace frgcat
