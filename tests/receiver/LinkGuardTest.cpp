// SPDX-License-Identifier: GPL-3.0-or-later
// The link a span of work holds, as the device sees it: how many opens and
// closes, and whether the link is open afterwards, when the work ends
// normally, raises an error or is stopped.
#include <gtest/gtest.h>

#include <string>

#include "receiver/LinkGuard.h"
#include "support/FakeLine.h"

namespace frgcat {
namespace {

struct LinkGuardTest : ::testing::Test, testing::FakeLine {
  Receiver receiver{link};
};

enum class Ending { Normally, ByAnError, ByAStop };

TEST_F(LinkGuardTest, EachHoldPutsTheLinkBackHoweverTheWorkEnds) {
  struct Case {
    const char* name;
    LinkHold hold;
    bool openBefore;
    bool workOpens;  // the work opens the link itself, as the status read does
    int opens;       // by the guard and the work, after any open before
    int closes;
    bool openAfter;
  };
  const Case cases[] = {
      {"afresh on a closed link", LinkHold::Afresh, false, false, 1, 1, false},
      {"afresh on an open link", LinkHold::Afresh, true, false, 1, 2, false},
      {"while needed on a closed link", LinkHold::WhileNeeded, false, false, 1, 1, false},
      {"while needed on an open link", LinkHold::WhileNeeded, true, false, 0, 0, true},
      {"as found, closed, the work opens it", LinkHold::AsFound, false, true, 1, 1, false},
      {"as found, open, the work reopens it", LinkHold::AsFound, true, true, 1, 1, true},
  };
  for (const Ending ending : {Ending::Normally, Ending::ByAnError, Ending::ByAStop}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", ending " + std::to_string(static_cast<int>(ending)));
      receiver.close();
      if (c.openBefore) receiver.reopen();
      const int opens = device.opens();
      const int closes = device.closes();
      try {
        withLink(receiver, c.hold, [&] {
          if (c.workOpens) receiver.reopen();
          EXPECT_TRUE(receiver.isOpen());
          if (ending == Ending::ByAnError) throw RunTimeError(err::kDeviceTimeout);
          if (ending == Ending::ByAStop) throw StopRequested{15};
        });
      } catch (const RunTimeError&) {
        EXPECT_EQ(ending, Ending::ByAnError);
      } catch (const StopRequested&) {
        EXPECT_EQ(ending, Ending::ByAStop);
      }
      // A stop leaves the link open for its owner to close after saying why.
      const bool stopped = ending == Ending::ByAStop;
      EXPECT_EQ(device.opens() - opens, c.opens);
      EXPECT_EQ(device.closes() - closes, c.closes - (stopped && !c.openAfter ? 1 : 0));
      EXPECT_EQ(receiver.isOpen(), c.openAfter || stopped);
    }
  }
}

// The receiver's own operations close what they opened on a stop too.
TEST_F(LinkGuardTest, TheGuardAloneClosesOnAStop) {
  try {
    const LinkGuard held(receiver, LinkHold::WhileNeeded);
    throw StopRequested{2};
  } catch (const StopRequested&) {
  }
  EXPECT_FALSE(receiver.isOpen());
  EXPECT_EQ(device.closes(), 1);
}

}  // namespace
}  // namespace frgcat
