// SPDX-License-Identifier: GPL-3.0-or-later
// The page's memories on the simulated receiver: the table and the file as
// --save-memory writes it, an upload checked and shown as the dry run, and
// loaded only when asked to load.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "memory/ChannelFile.h"
#include "memory/LoadPlan.h"
#include "receiver/ReceiverLine.h"
#include "rigctl/FakeRigBackend.h"
#include "support/SimulatedReceiverDevice.h"
#include "web/PageCommands.h"
#include "web/PageMemory.h"

namespace frgcat {
namespace {

using testing::FakeClock;
using testing::FakeRigBackend;
using testing::SimulatedReceiverDevice;
using Json = nlohmann::json;

// Runs the page's memory requests through PageCommands into a real Receiver and CatLink that talk
// to a simulated device. A CSV text goes in with "load" or "upload-check", and the answers are
// compared with what the channel file and load plan functions give for the same data. The frames
// the device has seen show whether a request stayed a dry run.
const std::string kHeader = "channel,frequency_khz,mode,filter,name\n";

struct PageMemoryTest : ::testing::Test {
  // The order of these members matters: the link is built on the device, clock and trace, the
  // receiver on the link, and the commands on the backend and receiver. Members are built from the
  // top down and destroyed in reverse.
  FakeClock clock;
  SimulatedReceiverDevice device{clock};
  Trace trace;
  CatLink link{device, clock, trace, line::kLineSettings};
  Receiver receiver{link};
  FakeRigBackend backend{clock};
  PageCommands commands{backend, &receiver};

  // The message is turned into text and the answer parsed again, so each request takes the same
  // text path as one from a page.
  Json ask(const Json& message, Access access = Access::Operator) {
    return Json::parse(commands.handle(message.dump(), access));
  }
};

TEST_F(PageMemoryTest, TheTableAndTheFileAsSaved) {
  const Json reply = ask({{"op", "load"}, {"csv", kHeader + "3,9410.00,AM,narrow,evening\n"}});
  ASSERT_EQ(reply["type"], "reply") << reply.dump();
  EXPECT_EQ(reply["result"], "1 channel loaded and read back as written");

  const Json memories = ask({{"op", "memories"}})["memories"];
  // The table lists the empty channels too, so the index is the channel number less one: channel 3
  // sits at 2, and the untouched channel 4 at 3.
  ASSERT_EQ(memories["channels"].size(), 52U);
  EXPECT_EQ(memories["channels"][2], Json::parse(R"({"channel":3,"khz":"9410.00","mode":"AM","filter":"narrow"})"));
  EXPECT_EQ(memories["channels"][3], Json::parse(R"({"channel":4,"empty":true})"));
  EXPECT_EQ(memories["csv"], formatChannelFile(receiver.readStatusBlock()).text);
}

TEST_F(PageMemoryTest, AnUploadIsShownAsTheDryRunAndNothingIsSent) {
  const std::string csv = kHeader + "3,9410.00,AM,narrow,\n12,7050.00,LSB,wide,\n";
  const Json reply = ask({{"op", "upload-check"}, {"csv", csv}});
  ASSERT_EQ(reply["type"], "reply") << reply.dump();
  // The expected text is built from the same parsed rows, so the dry run cannot differ from the
  // load plan made for a file.
  EXPECT_EQ(reply["dryRun"], loadFramesText(parseChannelFile(csv).rows, "the uploaded file"));
  EXPECT_TRUE(device.frames().empty());

  const struct {
    std::string csv;
    std::string reason;
  } bad[] = {
      {kHeader + "3,99999.00,AM,wide,\n", "line 2: "},
      {kHeader, "the file holds no rows"},
      {"nonsense\n", "line 1: "},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.csv);
    const Json refused = ask({{"op", "upload-check"}, {"csv", c.csv}});
    EXPECT_EQ(refused["type"], "error");
    EXPECT_TRUE(refused["reason"].get<std::string>().starts_with(c.reason)) << refused.dump();
  }
  // The CSV is the one accepted above, so only the viewer's access can be the cause of this error.
  // The frames are then checked again, since a refused load must send nothing either.
  EXPECT_EQ(ask({{"op", "load"}, {"csv", csv}}, Access::Viewer)["type"], "error");
  EXPECT_TRUE(device.frames().empty());
}

}  // namespace
}  // namespace frgcat
