// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/RigctlService.h"

#include "core/AtScopeEnd.h"
#include "core/RunTimeError.h"

namespace frgcat {

namespace {

// Turns a client's line into reply text, answering its requests in order and dropping those that
// follow one that ends the connection. Each request runs through its row's handler, which gets the
// shared gate, this client's memory and the freshness limit in a session. A RunTimeError from the
// handler becomes a result code: timeout for a device timeout, I/O error for any other number.
int rprtFor(const RunTimeError& error) {
  return error.number() == err::kDeviceTimeout ? rprt::kTimeout : rprt::kIoError;
}

}  // namespace

RigctlService::RigctlService(RigBackend& backend, int freshMs) : gate_(backend), freshMs_(freshMs) {}

RigctlLineResult RigctlService::handleLine(std::string_view line, RigctlClient& client) {
  RigctlLineResult result;
  for (const RigctlRequest& request : parseRigctlLine(line)) {
    result.reply += *answer(request, client, LineUse::Now);
    if (request.command != nullptr && request.command->endsConnection) {
      result.close = true;
      break;
    }
  }
  return result;
}

std::optional<std::string> RigctlService::answer(const RigctlRequest& request, RigctlClient& client, LineUse use) {
  if (use == LineUse::Now) return formatRigctlReply(request, execute(request, client));
  // Kept so that a request given up on LineWanted leaves no trace in the client's memory and can
  // be answered again from the same state.
  const RigctlClient before = client;
  gate_.setOpen(false);
  // Runs on every way out, exceptions included, so the gate is not left shut for the next request.
  const AtScopeEnd reopened([this] { gate_.setOpen(true); });
  try {
    return formatRigctlReply(request, execute(request, client));
  } catch (const LineWanted&) {
    client = before;
    return std::nullopt;
  }
}

RigctlOutcome RigctlService::execute(const RigctlRequest& request, RigctlClient& client) {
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
