// SPDX-License-Identifier: GPL-3.0-or-later
// The receiver's operations on a fake shared receiver: what each sends and
// reads, and what it says became of it when the receiver took it, ignored it
// or stood on no channel.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rigctl/FakeRigBackend.h"
#include "station/ReceiverOperations.h"
#include "tests/support/FakeClock.h"

namespace frgcat {
namespace {

using testing::FakeClock;
using testing::FakeRigBackend;

// Runs the receiver operations against a fake that records its calls as text, and compares both
// the outcome and the exact sequence of calls. A row of the table puts the fake into a state, runs
// one operation and gives what should come of it. The later tests use a clock moved by hand to
// check when a held reading is used again, then the dial lock and a failing receiver.
struct OperationCase {
  std::string what;
  std::function<void(FakeRigBackend&)> before;  // the receiver's state
  std::function<Outcome(FakeRigBackend&)> operation;
  Outcome outcome;
  // Compared in full and in order, so an additional read or a changed sequence fails the row even
  // when the outcome is right.
  std::vector<std::string> calls;
};

TEST(ReceiverOperations, EachSetIsReadBackAndSaysWhatBecameOfIt) {
  const auto asFound = [](FakeRigBackend&) {};
  const auto locked = [](FakeRigBackend& r) { r.locked = true; };
  const auto inMemory = [](FakeRigBackend& r) { r.state.memoryOperation = true; };
  // Channel 0 stands for no channel, which selectMemory and storeVfo must report without sending
  // anything.
  const auto onNoChannel = [](FakeRigBackend& r) { r.channel = 0; };
  // Tuning makes the same calls with a free and a locked dial, so the outcome has to come from the
  // reading taken afterwards. selectMemory first learns the channel, 7, from the status and then
  // recalls it. recall reads before and after; coming from the VFO those two readings settle it,
  // whether channel 12 is taken or the empty channel 9 ignored. Storing is the one change here
  // with no read after it.
  const std::vector<OperationCase> cases = {
      {"tune",
       asFound,
       [](FakeRigBackend& r) { return tune(r, 705'000); },
       Outcome::Done,
       {"setFrequency 705000", "readOperating"}},
      {"tune on a locked dial",
       locked,
       [](FakeRigBackend& r) { return tune(r, 705'000); },
       Outcome::Ignored,
       {"setFrequency 705000", "readOperating"}},
      {"mode",
       asFound,
       [](FakeRigBackend& r) {
         // The mode and the narrow filter go out in one call, recorded as "setMode 3 narrow".
         return setMode(r, {Mode::Am, Filter::Narrow});
       },
       Outcome::Done,
       {"setMode 3 narrow", "readOperating"}},
      {"VFO",
       inMemory,
       [](FakeRigBackend& r) { return selectVfo(r); },
       Outcome::Done,
       {"vfoOperation", "readOperating"}},
      {"memory",
       asFound,
       [](FakeRigBackend& r) { return selectMemory(r); },
       Outcome::Done,
       {"readStatus", "recallChannel 7", "readOperating"}},
      {"memory on no channel",
       onNoChannel,
       [](FakeRigBackend& r) { return selectMemory(r); },
       Outcome::NoChannel,
       {"readStatus"}},
      {"recall",
       asFound,
       [](FakeRigBackend& r) { return recall(r, 12, 200); },
       Outcome::Done,
       {"readOperating", "recallChannel 12", "readOperating"}},
      {"recall of an empty channel",
       asFound,
       [](FakeRigBackend& r) { return recall(r, 9, 200); },
       Outcome::Ignored,
       {"readOperating", "recallChannel 9", "readOperating"}},
      {"recall on a locked dial",
       locked,
       [](FakeRigBackend& r) { return recall(r, 12, 200); },
       Outcome::Ignored,
       {"readOperating", "recallChannel 12", "readOperating"}},
      // In memory operation already, only the channel the block shows tells.
      {"recall in memory operation",
       inMemory,
       [](FakeRigBackend& r) { return recall(r, 12, 200); },
       Outcome::Done,
       {"readOperating", "recallChannel 12", "readOperating", "readStatus"}},
      {"recall of an empty channel in memory operation",
       inMemory,
       [](FakeRigBackend& r) { return recall(r, 9, 200); },
       Outcome::Ignored,
       {"readOperating", "recallChannel 9", "readOperating", "readStatus"}},
      {"store",
       asFound,
       [](FakeRigBackend& r) { return storeVfo(r); },
       Outcome::Done,
       {"readStatus", "storeVfoToChannel 7"}},
      {"store on no channel",
       onNoChannel,
       [](FakeRigBackend& r) { return storeVfo(r); },
       Outcome::NoChannel,
       {"readStatus"}},
  };
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new clock and receiver for each row keep calls and state from carrying over. The clock is
    // declared first, so it outlives the receiver built on it.
    FakeClock clock;
    FakeRigBackend receiver{clock};
    c.before(receiver);
    EXPECT_EQ(c.operation(receiver), c.outcome);
    EXPECT_EQ(receiver.calls, c.calls);
  }
}

TEST(ReceiverOperations, AYoungReadingServesAndAnOldOneIsReadAgain) {
  FakeClock clock;
  FakeRigBackend receiver{clock};
  // Nothing is held yet, so this call and the next one really read the receiver.
  EXPECT_EQ(currentReading(receiver, 200).frequency, 1'420'000u);
  EXPECT_EQ(currentMeter(receiver, 200), 0x78);
  // The limit is inclusive: at an age of exactly 200 ms the held values still serve, and the list
  // of calls doesn't grow.
  clock.advance(200);
  currentReading(receiver, 200);
  currentMeter(receiver, 200);
  EXPECT_EQ(receiver.calls, (std::vector<std::string>{"readOperating", "readMeter"}));
  // At 201 ms both are too old, and each is read once more. The reading and the meter are fetched
  // by separate calls.
  clock.advance(1);
  currentReading(receiver, 200);
  currentMeter(receiver, 200);
  EXPECT_EQ(receiver.calls, (std::vector<std::string>{"readOperating", "readMeter", "readOperating", "readMeter"}));
}

TEST(ReceiverOperations, TheDialLockKnownServesElseTheBlockIsRead) {
  FakeClock clock;
  FakeRigBackend receiver{clock};
  receiver.locked = true;
  // The lock isn't known yet, so the status block has to be read.
  EXPECT_TRUE(dialLocked(receiver, 10'000));
  EXPECT_EQ(receiver.calls, (std::vector<std::string>{"readStatus"}));
  // Setting the lock also makes it known: the next question is answered without a second
  // readStatus.
  setDialLock(receiver, false);
  EXPECT_FALSE(dialLocked(receiver, 10'000));
  // Shows that the caller's age limit reaches the receiver unchanged.
  EXPECT_EQ(receiver.askedLockAgeMs, 10'000);
  EXPECT_EQ(receiver.calls, (std::vector<std::string>{"readStatus", "unlock"}));
}

TEST(ReceiverOperations, AFailingReceiverRaisesAndNothingIsReadAfter) {
  FakeClock clock;
  FakeRigBackend receiver{clock};
  // The fake records the call and then fails. The error passes out of tune(), and the
  // readOperating that follows a normal setFrequency must be absent.
  receiver.failWith = err::kDeviceTimeout;
  EXPECT_THROW(tune(receiver, 705'000), RunTimeError);
  EXPECT_EQ(receiver.calls, (std::vector<std::string>{"setFrequency 705000"}));
}

}  // namespace
}  // namespace frgcat
