// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Carries out a client's line against the receiver and gives back the reply
// bytes: every command the line holds, each answered in its own form. A
// receiver that fails is the client's answer (RPRT -5, -6) and a status text
// for the operator, never an error raised to the caller; only a stop signal
// goes through.
#include <functional>
#include <string>
#include <string_view>

#include "core/Clock.h"
#include "net/OperatingCache.h"
#include "net/RigBackend.h"
#include "net/RigctlReply.h"

namespace frgcat {

struct RigctlHooks {
  // A command changed the receiver: the operating data read after it.
  std::function<void(const RigReading&)> receiverChanged;
  // A text for the operator's band when the receiver failed a network
  // command; empty again once it answers.
  std::function<void(const std::string&)> status;
};

struct RigctlLineResult {
  std::string reply;
  bool close = false;  // the client asked to end (q, Q)
};

class RigctlService {
 public:
  RigctlService(RigBackend& backend, const Clock& clock, RigctlHooks hooks = {},
                int cacheMaxAgeMs = OperatingCache::DefaultMaxAgeMs);

  RigctlLineResult handleLine(std::string_view line);
  const std::string& statusText() const { return status_; }
  const OperatingCache& cache() const { return cache_; }

 private:
  RigctlOutcome execute(const RigctlRequest& request);
  RigctlOutcome run(const RigctlRequest& request);
  RigctlOutcome setFrequency(const std::string& text);
  RigctlOutcome setMode(const std::string& modeText, const std::string& passbandText);
  RigctlOutcome setVfo(const std::string& name);
  RigctlOutcome getMode();
  RigctlOutcome setFunc(const std::string& name, const std::string& value);
  RigctlOutcome getLevel(const std::string& name);
  RigctlOutcome setMem(const std::string& text);
  RigctlOutcome vfoOp(const std::string& name);
  RigctlOutcome vfoInfo(const std::string& name);
  void changed();
  void setStatus(std::string text);

  RigBackend& backend_;
  OperatingCache cache_;
  RigctlHooks hooks_;
  std::string status_;
};

}  // namespace frgcat
