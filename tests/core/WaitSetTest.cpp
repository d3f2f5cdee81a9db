// SPDX-License-Identifier: GPL-3.0-or-later
// The one wait's set of sources: the deadline the earliest asks for, each
// source served with its own descriptors, and one that leaves while served.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/WaitSet.h"

namespace frgcat {
namespace {

struct RecordingSource final : WaitSource {
  RecordingSource(std::vector<int> descriptors, int dueMs) : fds(std::move(descriptors)), due(dueMs) {}
  int watch(std::vector<pollfd>& watched, std::int64_t) override {
    for (const int fd : fds) watched.push_back({fd, POLLIN, 0});
    return due;
  }
  void serve(std::span<const pollfd> given, std::int64_t nowMs) override {
    served.assign(given.begin(), given.end());
    servedAtMs = nowMs;
    if (onServe) onServe();
  }
  std::vector<int> fds;
  int due;
  std::vector<pollfd> served;
  std::int64_t servedAtMs = -1;
  std::function<void()> onServe;
};

TEST(WaitSet, TheEarliestDeadlineBoundsTheWait) {
  struct Case {
    int callerMs;
    std::vector<int> dues;
    int expected;
  };
  const Case cases[] = {
      {-1, {}, -1},          // nothing asks: no bound
      {-1, {-1, 250}, 250},  // the server's wait: the one deadline
      {-1, {400, 30}, 30},   // the earliest of two
      {100, {-1, -1}, 100},  // the console's own bound stands
      {100, {250}, 100},     // a later deadline does not stretch it
      {100, {0, 250}, 0},    // work waiting: no wait at all
  };
  for (const Case& c : cases) {
    std::vector<RecordingSource> sources;
    sources.reserve(c.dues.size());
    WaitSet waits;
    for (const int due : c.dues) waits.add(sources.emplace_back(std::vector<int>{}, due));
    std::vector<pollfd> fds;
    EXPECT_EQ(waits.watch(fds, c.callerMs, 0), c.expected) << c.callerMs;
  }
}

TEST(WaitSet, EachSourceIsServedItsOwnDescriptorsAsWatched) {
  RecordingSource first({3, 4}, -1);
  RecordingSource empty({}, -1);
  RecordingSource last({7}, -1);
  WaitSet waits;
  waits.add(first);
  waits.add(empty);
  waits.add(last);
  std::vector<pollfd> fds{{0, POLLIN, 0}};  // the caller's own come first and are no source's
  waits.watch(fds, -1, 0);
  ASSERT_EQ(fds.size(), 4u);
  fds[0].revents = POLLIN | POLLHUP;
  fds[1].revents = POLLIN;
  fds[3].revents = POLLHUP;
  waits.serve(fds, 42);
  ASSERT_EQ(first.served.size(), 2u);
  EXPECT_EQ(first.served[0].fd, 3);
  EXPECT_EQ(first.served[0].revents, POLLIN);
  EXPECT_EQ(first.served[1].fd, 4);
  EXPECT_TRUE(empty.served.empty());
  EXPECT_EQ(empty.servedAtMs, 42);
  ASSERT_EQ(last.served.size(), 1u);
  EXPECT_EQ(last.served[0].revents, POLLHUP);
}

TEST(WaitSet, ASourceThatLeavesWhileServedLeavesTheOthersServed) {
  RecordingSource leaving({5}, -1);
  RecordingSource staying({6}, -1);
  WaitSet waits;
  waits.add(leaving);
  waits.add(staying);
  leaving.onServe = [&] { waits.remove(leaving); };
  std::vector<pollfd> fds;
  waits.watch(fds, -1, 0);
  waits.serve(fds, 1);
  EXPECT_EQ(staying.servedAtMs, 1);
  fds.clear();
  waits.watch(fds, -1, 0);
  ASSERT_EQ(fds.size(), 1u);
  EXPECT_EQ(fds[0].fd, 6);
}

}  // namespace
}  // namespace frgcat
