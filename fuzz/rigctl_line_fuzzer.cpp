// SPDX-License-Identifier: GPL-3.0-or-later
// Lines from a network client through the rigctld handlers, against a fake
// receiver that may fail. Every line with a command gets an answer ending in
// a line end, no frequency outside the receiver's range and no channel
// outside 1-52 ever reaches the receiver, and nothing escapes as an error.
//
// Input: the bytes are the client's, split into lines at each 0x0A; a line
// starting with 0x01 makes the receiver fail from then on (its second byte
// even: 24, odd: 57), one starting with 0x02 makes it answer again.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "net/FakeRigBackend.h"
#include "net/RigctlRequest.h"
#include "net/RigctlService.h"
#include "receiver/ReceiverData.h"
#include "support/FakeClock.h"

namespace {

FUZZ_ORACLE void checkCalls(const std::vector<std::string>& calls) {
  for (const std::string& call : calls) {
    if (call.rfind("setFrequency ", 0) == 0) {
      const unsigned long frequency = std::stoul(call.substr(13));
      FUZZ_CHECK(frequency >= frgcat::kLowestFrequency && frequency <= frgcat::kHighestFrequency);
    }
    for (const char* prefix : {"recallChannel ", "storeVfoToChannel "}) {
      const std::string_view p(prefix);
      if (call.rfind(p, 0) == 0) {
        const int channel = std::stoi(call.substr(p.size()));
        FUZZ_CHECK(channel >= 1 && channel <= frgcat::kChannelCount);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  frgcat::testing::FakeClock clock;
  frgcat::testing::FakeRigBackend backend;
  frgcat::RigctlService service(backend, clock);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  while (at < input.size()) {
    std::size_t end = input.find('\n', at);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(at, end - at);
    at = end + 1;
    clock.advance(50);
    if (!line.empty() && line[0] == '\x01') {
      backend.failWith = line.size() > 1 && (line[1] & 1) ? 57 : 24;
      continue;
    }
    if (!line.empty() && line[0] == '\x02') {
      backend.failWith.reset();
      continue;
    }
    const frgcat::RigctlLineResult result = service.handleLine(line);
    if (!frgcat::parseRigctlLine(line).empty()) {
      FUZZ_CHECK(!result.reply.empty());
      FUZZ_CHECK(result.reply.back() == '\n');
    }
    checkCalls(backend.calls);
    backend.calls.clear();
    if (result.close) break;
  }
  return 0;
}
