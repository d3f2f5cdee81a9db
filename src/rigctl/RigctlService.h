// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Carries out a client's line against the receiver and gives back the reply
// bytes: every command the line holds, each answered once in its own form. A
// receiver that fails is the client's answer (RPRT -5, -6), never an error
// raised to the caller; only a stop signal goes through.
#include <string>
#include <string_view>

#include "core/Clock.h"
#include "net/OperatingCache.h"
#include "net/RigBackend.h"
#include "net/RigctlReply.h"
#include "net/RigctlSession.h"

namespace frgcat {

struct RigctlLineResult {
  std::string reply;
  bool close = false;  // the client asked to end (q, Q)
};

class RigctlService {
 public:
  RigctlService(RigBackend& backend, const Clock& clock, int cacheMaxAgeMs = OperatingCache::kDefaultMaxAgeMs);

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
