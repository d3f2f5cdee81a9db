// SPDX-License-Identifier: GPL-3.0-or-later
// A page's requests, message in, reply and receiver calls out, against the
// fake receiver of the network front's tests.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "rigctl/FakeRigBackend.h"
#include "support/FakeClock.h"
#include "web/PageCommands.h"
#include "web/PageState.h"

namespace frgcat {
namespace {

using testing::FakeClock;
using testing::FakeRigBackend;

// Feeds JSON text to PageCommands::handle and checks both ends of the path: the JSON text that
// comes back and the calls a FakeRigBackend recorded on the way. The later tests cover the access
// level passed with a message, a receiver that gives no answer, the status flag a store raises,
// and the JSON that stateMessage builds from a PageView. The clock is shared by the backends made
// here, but each test or table row builds its own backend and PageCommands, so no calls carry
// over.
FakeClock clock;
using Json = nlohmann::json;

// A reply of exactly "reply" means success; other text is taken as the full reason of an error.
// The calls are the complete expected list, so an empty one demands that the receiver was left
// alone.
struct Case {
  const char* message;
  const char* reply;  // the reply's "type", and for an error its reason
  std::vector<std::string> calls;
};

TEST(PageCommands, EachMessageGetsOneReplyAndOnlyGoodOnesReachTheReceiver) {
  // Frequencies reach the backend in units of 10 Hz: "7050" kHz becomes 705000, and " 9500.5 "
  // loses its spaces and becomes 950050. A step reads first and sets from what it read: 1420000
  // plus 100000 gives 1520000 for "mhz", and minus 1 gives 1419999 for "fine". An error does not
  // always mean an empty call list: recalling channel 9 makes the same three calls as channel 12,
  // and is reported as ignored only after the receiver was asked.
  const Case cases[] = {
      {R"({"op":"tune","khz":"7050","id":4})", "reply", {"setFrequency 705000", "readOperating"}},
      {R"({"op":"tune","khz":" 9500.5 "})", "reply", {"setFrequency 950050", "readOperating"}},
      {R"({"op":"tune","khz":"35000"})", "the receiver tunes 50.00 to 30000.00 kHz", {}},
      {R"({"op":"tune","khz":"49.99"})", "the receiver tunes 50.00 to 30000.00 kHz", {}},
      {R"({"op":"tune","khz":"7050.123"})", "not a frequency in kHz (such as 14200.00)", {}},
      {R"({"op":"tune","khz":""})", "not a frequency in kHz (such as 14200.00)", {}},
      {R"({"op":"tune","khz":7050})", "\"khz\" must be a text", {}},
      {R"({"op":"step","step":"mhz","dir":"up"})", "reply", {"readOperating", "setFrequency 1520000", "readOperating"}},
      {R"({"op":"step","step":"fine","dir":"down"})",
       "reply",
       {"readOperating", "setFrequency 1419999", "readOperating"}},
      {R"({"op":"step","step":"huge","dir":"down"})", "a step is \"fine\" or \"mhz\", \"up\" or \"down\"", {}},
      {R"({"op":"mode","mode":"AM","filter":"narrow"})", "reply", {"setMode 3 narrow", "readOperating"}},
      {R"({"op":"mode","mode":"USB","filter":"narrow"})", "only CW and AM have a narrow filter", {}},
      {R"({"op":"mode","mode":"usb"})", "the modes are LSB, USB, CW, AM and FM", {}},
      {R"({"op":"lock","on":true})", "reply", {"lock"}},
      {R"({"op":"lock","on":1})", "\"on\" must be true or false", {}},
      {R"({"op":"mem"})", "reply", {"readStatus", "recallChannel 7", "readOperating"}},
      {R"({"op":"recall","channel":12})", "reply", {"readOperating", "recallChannel 12", "readOperating"}},
      {R"({"op":"recall","channel":9})",
       "the receiver ignored it",
       {"readOperating", "recallChannel 9", "readOperating"}},
      {R"({"op":"store","channel":53})", "there is no channel 53; the channels are 1 to 52", {}},
      {R"({"op":"store","channel":"5"})", "\"channel\" must be a whole number", {}},
      {R"({"op":"store","channel":50})", "reply", {"storeVfoToChannel 50"}},
      {R"({"op":"jump"})", "no such request: \"jump\"", {}},
      {R"({"khz":"7050"})", "\"op\" must be a text", {}},
      {R"(["op","tune"])", "the message is not a JSON object", {}},
      {R"({"op":"tune","khz":"70)", "the message is not a JSON object", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A new backend for each row keeps the table independent of its order. With a shared one, the
    // "fine" step would start from the 1520000 left by the "mhz" step, and the calls would pile
    // up.
    FakeRigBackend backend(clock);
    PageCommands commands(backend);
    const Json reply = Json::parse(commands.handle(c.message, Access::Operator));
    if (std::string(c.reply) == "reply") {
      EXPECT_EQ(reply["type"], "reply") << reply.dump();
    } else {
      EXPECT_EQ(reply["type"], "error");
      EXPECT_EQ(reply["reason"], c.reply);
    }
    EXPECT_EQ(backend.calls, c.calls);
  }
}

TEST(PageCommands, TheIdIsEchoedAndTheReceiverIgnoringASetIsSaid) {
  FakeRigBackend backend(clock);
  // A locked receiver takes the request but does not change, so the tune is well formed and still
  // ends in an error. That error must carry the id too, here a text where the table above sends a
  // number.
  backend.locked = true;
  PageCommands commands(backend);
  const Json reply = Json::parse(commands.handle(R"({"op":"tune","khz":"7050","id":"a7"})", Access::Operator));
  EXPECT_EQ(reply["id"], "a7");
  EXPECT_EQ(reply["reason"], "the receiver ignored it");
}

TEST(PageCommands, AViewerIsRefusedAndAReceiverThatDoesNotAnswerIsSaid) {
  FakeRigBackend backend(clock);
  PageCommands commands(backend);
  Json reply = Json::parse(commands.handle(R"({"op":"tune","khz":"7050"})", Access::Viewer));
  EXPECT_EQ(reply["reason"], "this page may look but not tune: its token is the viewer's");
  // The refusal comes before the backend is touched, not even for a read.
  EXPECT_TRUE(backend.calls.empty());

  backend.failWith = 24;
  reply = Json::parse(commands.handle(R"({"op":"tune","khz":"7050"})", Access::Operator));
  EXPECT_EQ(reply["reason"], "no answer from the receiver");
  // A tune that failed must not ask for a new status; the check also shows that the flag starts
  // out down for the store below.
  EXPECT_FALSE(commands.takeStatusWanted());
  backend.failWith.reset();
  commands.handle(R"({"op":"store","channel":3})", Access::Operator);
  EXPECT_TRUE(commands.takeStatusWanted());
  // Taking the flag also lowers it, so one store leads to one status request and not to a repeated
  // one.
  EXPECT_FALSE(commands.takeStatusWanted());
}

TEST(PageState, WhatAPageShows) {
  PageView view;
  // The whole object is compared, so values the view does not hold must be left out, not sent as
  // null or zero.
  EXPECT_EQ(Json::parse(stateMessage(view)), Json::parse(R"({"type":"state","period":0,"answering":"yes"})"));
  view.operating = OperatingData{true, Record{705000, 0x03, 0x80}, {}};
  // A meter reading of 0 is a real reading and must still be sent, unlike a meter that was never
  // read.
  view.meter = MeterReading{0};
  view.locked = true;
  view.channel = 12;
  view.answering = Answering::Lost;
  view.followPeriodMs = 500;
  const Json state = Json::parse(stateMessage(view));
  // The same 705000 goes out twice: as text in kHz with two decimals, and below as the plain
  // number.
  EXPECT_EQ(state["khz"], "7050.00");
  EXPECT_EQ(state["frequency"], 705000);
  EXPECT_EQ(state["memory"], true);
  EXPECT_EQ(state["channel"], 12);
  EXPECT_EQ(state["lock"], true);
  EXPECT_EQ(state["answering"], "lost");
  EXPECT_EQ(state["meter"], 0);
  // Only the type is fixed here, so the conversion from meter to dB can change without breaking
  // this test.
  EXPECT_TRUE(state["db"].is_number_integer());
}

}  // namespace
}  // namespace frgcat
