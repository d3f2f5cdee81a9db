// SPDX-License-Identifier: GPL-3.0-or-later
// Lines from a network client through the rigctld handlers, against a fake
// receiver that may fail. Every command of a line gets exactly one reply
// (counted by its RPRT line, or by its values when it has no RPRT line), no
// frequency outside the receiver's range and no channel outside 1-52 ever
// reaches the receiver, and nothing escapes as an error.
//
// Input: the bytes are the client's, split into lines at each 0x0A; a line
// starting with 0x01 makes the receiver fail from then on (its second byte
// even: 24, odd: 57), one starting with 0x02 makes it answer again.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "receiver/ReceiverData.h"
#include "rigctl/FakeRigBackend.h"
#include "rigctl/RigctlRequest.h"
#include "rigctl/RigctlService.h"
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

constexpr std::size_t kNone = std::string::npos;

std::size_t pastLine(const std::string& reply, std::size_t at) {
  const std::size_t end = reply.find('\n', at);
  return end == kNone ? kNone : end + 1;
}

// Past the extended reply's report: the first "RPRT n" that follows a
// separator or a line end and runs to the line's end (an argument echoed
// before it follows a blank).
std::size_t pastReport(const std::string& reply, std::size_t at, char separator) {
  for (std::size_t p = reply.find("RPRT ", at); p != kNone; p = reply.find("RPRT ", p + 1)) {
    if (p == at || (reply[p - 1] != separator && reply[p - 1] != '\n')) continue;
    const std::size_t end = reply.find('\n', p);
    if (end == kNone) return kNone;
    const std::string_view code = std::string_view(reply).substr(p + 5, end - p - 5);
    const std::size_t digits = code.starts_with('-') ? 1 : 0;
    if (code.size() > digits && code.find_first_not_of("0123456789", digits) == std::string_view::npos) return end + 1;
  }
  return kNone;
}

// Where the one reply of request, starting at at, ends; kNone when the bytes
// there are not one whole reply of it. The default form is its values, a
// line each (the dumps a text of their own), or one RPRT line; the extended
// form the long name, then everything up to its RPRT line.
FUZZ_ORACLE std::size_t pastReply(const frgcat::RigctlRequest& request, const std::string& reply, std::size_t at) {
  const std::string_view rest = std::string_view(reply).substr(at);
  const frgcat::RigctlCommand* command = request.command;
  if (command == nullptr) return rest.starts_with("RPRT -1\n") ? at + 8 : kNone;
  if (request.prefix != 0) {
    if (command->form == frgcat::ReplyForm::LabelOnly && rest.starts_with(std::string(command->replies[0]) + ": "))
      return pastLine(reply, at);
    if (!rest.starts_with(std::string(command->longName) + ":")) return kNone;
    return pastReport(reply, at, request.prefix == '+' ? '\n' : request.prefix);
  }
  if (rest.starts_with("RPRT ")) return pastLine(reply, at);
  switch (command->form) {
    case frgcat::ReplyForm::Text: {
      const std::size_t done = reply.find("\ndone\n", at);
      return done == kNone ? kNone : done + 6;
    }
    case frgcat::ReplyForm::TextThenRprt: {
      const std::size_t report = reply.find("RPRT 0\n", at);
      return report == kNone ? kNone : report + 7;
    }
    case frgcat::ReplyForm::Values:
    case frgcat::ReplyForm::ValuesThenRprt:
    case frgcat::ReplyForm::LabelOnly: break;
  }
  for (std::size_t value = 0; value < command->replyCount() && at != kNone; ++value) at = pastLine(reply, at);
  if (at != kNone && command->form == frgcat::ReplyForm::ValuesThenRprt)
    return std::string_view(reply).substr(at).starts_with("RPRT 0\n") ? at + 7 : kNone;
  return at;
}

// Every command of the line answered once, in order, and nothing more.
FUZZ_ORACLE void checkOneReplyEach(std::string_view line, const std::string& reply) {
  std::size_t at = 0;
  for (const frgcat::RigctlRequest& request : frgcat::parseRigctlLine(line)) {
    at = pastReply(request, reply, at);
    FUZZ_CHECK(at != kNone);
    if (request.command != nullptr && request.command->endsConnection) break;
  }
  FUZZ_CHECK(at == reply.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  frgcat::testing::FakeClock clock;
  frgcat::testing::FakeRigBackend backend{clock};
  frgcat::RigctlService service(backend);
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
    checkOneReplyEach(line, result.reply);
    checkCalls(backend.calls);
    backend.calls.clear();
    if (result.close) break;
  }
  return 0;
}
