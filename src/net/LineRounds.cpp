// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/LineRounds.h"

#include <algorithm>

namespace frgcat {

void LineRounds::join(ClientId id) { order_.push_back(id); }

void LineRounds::leave(ClientId id) { std::erase(order_, id); }

std::optional<LineRounds::ClientId> LineRounds::next(const std::function<bool(ClientId)>& waiting) {
  const auto turn = std::find_if(order_.begin(), order_.end(), waiting);
  if (turn == order_.end()) return std::nullopt;
  const ClientId id = *turn;
  // The id was copied out first because erase invalidates turn. With A, B, C queued and A idle, B
  // is picked and the order becomes A, C, B.
  order_.erase(turn);
  order_.push_back(id);
  return id;
}

}  // namespace frgcat
