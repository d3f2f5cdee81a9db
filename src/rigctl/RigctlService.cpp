// SPDX-License-Identifier: GPL-3.0-or-later
#include "rigctl/RigctlService.h"

#include <algorithm>
#include <vector>

#include "core/AtScopeEnd.h"
#include "core/RunTimeError.h"

namespace frgcat {

namespace {

int rprtFor(const RunTimeError& error) {
  // Only the device timeout becomes RPRT -5; every other RunTimeError is answered with RPRT -6.
  return error.number() == err::kDeviceTimeout ? rprt::kTimeout : rprt::kIoError;
}

class RigctlLineSession final : public LineSession {
 public:
  explicit RigctlLineSession(RigctlService& service) : service_(service) {}

  void takeLine(std::string_view line) override {
    requests_ = parseRigctlLine(line);
    std::reverse(requests_.begin(), requests_.end());  // the next one last, taken from the back
  }
  bool hasCommands() const override { return !requests_.empty(); }

  bool answerNext(LineUse use) override {
    const RigctlRequest& request = requests_.back();
    const std::optional<std::string> reply = service_.answer(request, client_, use);
    // The request stays at the back and reply_ keeps the earlier answers, so a later call retries
    // this same command and repeats none before it.
    if (!reply) return false;
    // Read before pop_back(), which destroys the element that request refers to.
    close_ = request.command != nullptr && request.command->endsConnection;
    reply_ += *reply;
    requests_.pop_back();
    // What follows a quit is dropped: "q f" answers q alone.
    if (close_) requests_.clear();
    finished_ = requests_.empty();
    return true;
  }

  std::optional<LineAnswer> finishedLine() override {
    // A blank line yields no requests, so answerNext() has nothing to take and no reply comes of
    // it.
    if (!finished_) return std::nullopt;
    finished_ = false;
    return LineAnswer{std::exchange(reply_, {}), close_};
  }

 private:
  RigctlService& service_;
  RigctlClient client_;
  std::vector<RigctlRequest> requests_;  // the rest of the line being answered
  std::string reply_;                    // its replies so far
  bool finished_ = false;                // nothing of the line is left: its reply is to be sent
  bool close_ = false;
};

}  // namespace

RigctlService::RigctlService(RigBackend& backend, int freshMs) : gate_(backend), freshMs_(freshMs) {}

std::unique_ptr<LineSession> RigctlService::openSession() { return std::make_unique<RigctlLineSession>(*this); }

RigctlLineResult RigctlService::handleLine(std::string_view line, RigctlClient& client) {
  RigctlLineResult result;
  for (const RigctlRequest& request : parseRigctlLine(line)) {
    // The dereference relies on LineUse::Now: answer() returns nothing only for NotNow while the
    // line is not held.
    result.reply += *answer(request, client, LineUse::Now);
    if (request.command != nullptr && request.command->endsConnection) {
      result.close = true;
      break;
    }
  }
  return result;
}

std::optional<std::string> RigctlService::answer(const RigctlRequest& request, RigctlClient& client, LineUse use) {
  if (use == LineUse::Now && !held_) return formatRigctlReply(request, execute(request, client));
  // A handler may have changed the client before it turns out to need the line, so the copy is
  // what gets restored.
  const RigctlClient before = client;
  gate_.setOpen(false);
  // The gate is shared by every session of this service; left closed, it would also affect the
  // next client's command.
  const AtScopeEnd reopened([this] { gate_.setOpen(true); });
  try {
    return formatRigctlReply(request, execute(request, client));
  } catch (const LineWanted&) {
    client = before;
    // Tested before giving up, so that while the line is held even a NotNow caller gets RPRT -9
    // instead of a request to try again.
    if (held_) return formatRigctlReply(request, {rprt::kRejected, {}});
    return std::nullopt;
  }
}

RigctlOutcome RigctlService::execute(const RigctlRequest& request, RigctlClient& client) {
  // Handlers can therefore count on argumentCount() arguments being present.
  if (request.command == nullptr || request.missingArgument) return {rprt::kInvalidParameter, {}};
  RigctlSession session{gate_, client, freshMs_};
  try {
    return request.command->handler(session, request.arguments);
  } catch (const RunTimeError& error) {
    // The backend has taken its reading out of service: what was read
    // before the failure may no longer hold.
    return {rprtFor(error), {}};
  }
}

}  // namespace frgcat
