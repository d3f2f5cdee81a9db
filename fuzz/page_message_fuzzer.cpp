// SPDX-License-Identifier: GPL-3.0-or-later
// A page's messages through the web front's handler, against a fake
// receiver that may fail: every message gets exactly one reply, a JSON
// object of type "reply" or "error" (an error with its reason), no frequency
// outside the receiver's range and no channel outside 1-52 reaches the
// receiver, a viewer's message reaches it not at all, and nothing escapes.
//
// Input: the first byte says who sends (bit 0: the viewer) and whether the
// receiver fails (bit 1: 24, bit 2: 57); the rest is the message as sent.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "receiver/ReceiverData.h"
#include "rigctl/FakeRigBackend.h"
#include "support/FakeClock.h"
#include "web/PageCommands.h"

namespace {

FUZZ_ORACLE void checkCalls(const std::vector<std::string>& calls) {
  for (const std::string& call : calls) {
    if (call.rfind("setFrequency ", 0) == 0) {
      const unsigned long frequency = std::stoul(call.substr(13));
      FUZZ_CHECK(frequency >= frgcat::kLowestFrequency && frequency <= frgcat::kHighestFrequency);
    }
    for (const std::string_view prefix : {"recallChannel ", "storeVfoToChannel "}) {
      if (call.rfind(prefix, 0) == 0) {
        const int channel = std::stoi(call.substr(prefix.size()));
        FUZZ_CHECK(channel >= 1 && channel <= frgcat::kChannelCount);
      }
    }
  }
}

FUZZ_ORACLE void checkReply(const std::string& text) {
  const nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
  FUZZ_CHECK(!reply.is_discarded() && reply.is_object());
  const auto type = reply.find("type");
  FUZZ_CHECK(type != reply.end() && type->is_string());
  FUZZ_CHECK(*type == "reply" || *type == "error");
  if (*type == "error") {
    const auto reason = reply.find("reason");
    FUZZ_CHECK(reason != reply.end() && reason->is_string() && !reason->get<std::string>().empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t who = data[0];
  frgcat::testing::FakeClock clock;
  frgcat::testing::FakeRigBackend backend(clock);
  if (who & 2) backend.failWith = 24;
  if (who & 4) backend.failWith = 57;
  frgcat::PageCommands commands(backend);
  const std::string_view message(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool viewer = (who & 1) != 0;
  const std::string reply = commands.handle(message, viewer ? frgcat::Access::Viewer : frgcat::Access::Operator);
  checkReply(reply);
  checkCalls(backend.calls);
  if (viewer) FUZZ_CHECK(backend.calls.empty());
  return 0;
}
