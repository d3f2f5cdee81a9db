// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Carries out a client's line against the receiver and gives back the reply
// bytes: every command the line holds, each answered once in its own form. A
// receiver that fails is the client's answer (RPRT -5, -6), never an error
// raised to the caller; only a stop signal goes through.
#include <memory>
#include <string>
#include <string_view>

#include "core/Clock.h"
#include "net/LineService.h"
#include "rigctl/OperatingCache.h"
#include "rigctl/RigBackend.h"
#include "rigctl/RigctlReply.h"
#include "rigctl/RigctlSession.h"

namespace frgcat {

// The reply bytes, and whether the client asked to end (q, Q).
using RigctlLineResult = LineAnswer;

class RigctlService final : public LineService {
 public:
  RigctlService(RigBackend& backend, const Clock& clock, int cacheMaxAgeMs = OperatingCache::kDefaultMaxAgeMs);

  // A network client's session: its own RigctlClient, on this service.
  std::unique_ptr<LineSession> openSession() override;
  std::string_view fullRefusal() const override { return "RPRT -9\n"; }
  std::string_view overlongRefusal() const override { return "RPRT -1\n"; }

  RigctlLineResult handleLine(std::string_view line, RigctlClient& client);
  // For a client whose own sets need not be remembered.
  RigctlLineResult handleLine(std::string_view line) { return handleLine(line, anonymous_); }

 private:
  RigctlOutcome execute(const RigctlRequest& request, RigctlClient& client);

  RigBackend& backend_;
  OperatingCache operating_;
  RigctlClient anonymous_;
};

}  // namespace frgcat
