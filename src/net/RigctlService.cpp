// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/RigctlService.h"

#include "core/RunTimeError.h"

namespace frgcat {

namespace {

int rprtFor(const RunTimeError& error) {
  return error.number() == err::kDeviceTimeout ? rprt::kTimeout : rprt::kIoError;
}

}  // namespace

RigctlService::RigctlService(RigBackend& backend) : backend_(backend) {}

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
  RigctlSession session{backend_, client};
  try {
    return request.command->handler(session, request.arguments);
  } catch (const RunTimeError& error) {
    // The backend has taken its reading out of service: what was read
    // before the failure may no longer hold.
    return {rprtFor(error), {}};
  }
}

}  // namespace frgcat
