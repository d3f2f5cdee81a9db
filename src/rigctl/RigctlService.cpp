// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/RigctlService.h"

#include "core/RunTimeError.h"

namespace frgcat {

namespace {

int rprtFor(const RunTimeError& error) {
  return error.number() == err::kDeviceTimeout ? rprt::kTimeout : rprt::kIoError;
}

}  // namespace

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
