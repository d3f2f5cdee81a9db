// SPDX-License-Identifier: GPL-3.0-or-later
#include "rigctl/RigctlService.h"

#include "core/RunTimeError.h"

namespace frgcat {

namespace {

int rprtFor(const RunTimeError& error) {
  return error.number() == err::kDeviceTimeout ? rprt::kTimeout : rprt::kIoError;
}

class RigctlClientSession final : public LineSession {
 public:
  explicit RigctlClientSession(RigctlService& service) : service_(service) {}
  LineAnswer answer(std::string_view line) override { return service_.handleLine(line, client_); }

 private:
  RigctlService& service_;
  RigctlClient client_;
};

}  // namespace

std::unique_ptr<LineSession> RigctlService::openSession() { return std::make_unique<RigctlClientSession>(*this); }

RigctlService::RigctlService(RigBackend& backend, const Clock& clock, int cacheMaxAgeMs)
    : backend_(backend), operating_(backend, clock, cacheMaxAgeMs) {}

RigctlLineResult RigctlService::handleLine(std::string_view line, RigctlClient& client) {
  RigctlLineResult result;
  for (const RigctlRequest& request : parseRigctlLine(line)) {
    result.reply += formatRigctlReply(request, execute(request, client));
    if (request.command != nullptr && request.command->endsConnection) {
      result.close = true;
      break;
    }
  }
  return result;
}

RigctlOutcome RigctlService::execute(const RigctlRequest& request, RigctlClient& client) {
  if (request.command == nullptr || request.missingArgument) return {rprt::kInvalidParameter, {}};
  RigctlSession session{backend_, operating_, client};
  try {
    return request.command->handler(session, request.arguments);
  } catch (const RunTimeError& error) {
    // What was read before the failure may no longer hold.
    operating_.forget();
    return {rprtFor(error), {}};
  }
}

}  // namespace frgcat
