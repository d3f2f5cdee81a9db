// SPDX-License-Identifier: GPL-3.0-or-later
// Failed tokens: an address slowed past its free tries, the log told once a
// window with the sum.
#include <gtest/gtest.h>

#include "web/TokenFailures.h"

namespace frgcat {
namespace {

TEST(TokenFailures, SlowedPastTheFreeTriesAndToldSummedUp) {
  TokenFailures failures;
  for (int i = 0; i < TokenFailures::kFreeFailures; ++i) {
    EXPECT_TRUE(failures.mayTry("10.0.0.9", 1000 + i));
    failures.failed("10.0.0.9", 1000 + i);
  }
  EXPECT_FALSE(failures.mayTry("10.0.0.9", 2000));
  failures.turnedAway("10.0.0.9");
  failures.turnedAway("10.0.0.9");
  EXPECT_TRUE(failures.mayTry("127.0.0.1", 2000));  // another address is not held up
  failures.failed("127.0.0.1", 2000);

  EXPECT_TRUE(failures.takeSummaries(1000 + TokenFailures::kWindowMs - 1).empty());
  EXPECT_EQ(failures.takeSummaries(1000 + TokenFailures::kWindowMs),
            (std::vector<std::string>{"5 requests without a valid token from 10.0.0.9, 2 more turned away"}));
  EXPECT_TRUE(failures.mayTry("10.0.0.9", 1000 + TokenFailures::kWindowMs));
  EXPECT_EQ(failures.takeSummaries(2000 + TokenFailures::kWindowMs),
            (std::vector<std::string>{"1 request without a valid token from 127.0.0.1"}));
  EXPECT_TRUE(failures.takeSummaries(10 * TokenFailures::kWindowMs).empty());  // each said once
}

}  // namespace
}  // namespace frgcat
