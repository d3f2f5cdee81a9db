// SPDX-License-Identifier: GPL-3.0-or-later
// The line's rounds from tables: clients with their queued commands in, the
// order of the exchanges on the line out.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "net/LineRounds.h"

namespace frgcat {
namespace {

using Queue = std::vector<std::string>;

// A client that connects or goes once the line has carried `after` exchanges.
struct Change {
  std::size_t after;
  LineRounds::ClientId id;
  Queue queue;  // empty: the client goes
};

struct RoundsCase {
  const char* name;
  std::map<LineRounds::ClientId, Queue> clients;  // connected in the order of their ids
  std::vector<Change> changes;
  std::string line;
};

// Every exchange until no client waits, as the line carries them.
std::string exchanges(std::map<LineRounds::ClientId, Queue> clients, std::vector<Change> changes) {
  LineRounds rounds;
  for (const auto& [id, queue] : clients) rounds.join(id);
  std::string line;
  for (std::size_t done = 0;; ++done) {
    for (const Change& change : changes) {
      if (change.after != done) continue;
      if (change.queue.empty()) {
        rounds.leave(change.id);
        clients.erase(change.id);
      } else {
        rounds.join(change.id);
        clients[change.id] = change.queue;
      }
    }
    const auto turn = rounds.next([&](LineRounds::ClientId id) { return !clients[id].empty(); });
    if (!turn) return line;
    Queue& queue = clients[*turn];
    line += (line.empty() ? "" : " ") + queue.front();
    queue.erase(queue.begin());
  }
}

TEST(LineRounds, EachWaitingClientTakesOneExchangeARoundInTurn) {
  const RoundsCase cases[] = {
      {"one client keeps its own order", {{1, {"a1", "a2", "a3"}}}, {}, "a1 a2 a3"},
      {"a client that pipelines goes one a round",
       {{1, {"a1", "a2", "a3", "a4"}}, {2, {"b1"}}, {3, {"c1", "c2"}}},
       {},
       "a1 b1 c1 a2 c2 a3 a4"},
      {"a client with nothing queued is passed over", {{1, {}}, {2, {"b1", "b2"}}, {3, {"c1"}}}, {}, "b1 c1 b2"},
      {"one that queues again later comes before the one just served",
       {{1, {"a1"}}, {2, {"b1", "b2", "b3"}}},
       {{2, 1, {"a2"}}},
       "a1 b1 a2 b2 b3"},
      {"a new client comes within the round it joins",
       {{1, {"a1", "a2", "a3"}}, {2, {"b1"}}},
       {{1, 3, {"c1"}}},
       "a1 b1 a2 c1 a3"},
      {"a client gone loses its place, the others keep theirs",
       {{1, {"a1", "a2"}}, {2, {"b1", "b2"}}, {3, {"c1", "c2"}}},
       {{2, 2, {}}},
       "a1 b1 c1 a2 c2"},
  };
  for (const RoundsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(exchanges(c.clients, c.changes), c.line);
  }
}

// With 32 clients queueing at random, nobody with a command queued waits
// longer than one exchange of each other client.
TEST(LineRounds, NoWaitingClientWaitsLongerThanOneRound) {
  constexpr LineRounds::ClientId kClients = 32;
  std::mt19937 random(32);
  std::map<LineRounds::ClientId, int> queued;
  std::map<LineRounds::ClientId, int> waited;  // exchanges since it last had the line, while waiting
  LineRounds rounds;
  for (LineRounds::ClientId id = 0; id < kClients; ++id) rounds.join(id);
  for (int exchange = 0; exchange < 5000; ++exchange) {
    for (LineRounds::ClientId id = 0; id < kClients; ++id)
      if (queued[id] == 0 && random() % 4 == 0) queued[id] = 1 + static_cast<int>(random() % 6);
    const auto turn = rounds.next([&](LineRounds::ClientId id) { return queued[id] > 0; });
    ASSERT_TRUE(turn);
    --queued[*turn];
    waited[*turn] = 0;
    for (LineRounds::ClientId id = 0; id < kClients; ++id) {
      if (id == *turn) continue;
      waited[id] = queued[id] > 0 ? waited[id] + 1 : 0;
      ASSERT_LT(waited[id], static_cast<int>(kClients)) << "client " << id << " at exchange " << exchange;
    }
  }
}

}  // namespace
}  // namespace frgcat
