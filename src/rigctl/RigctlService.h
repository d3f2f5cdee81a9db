// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Carries out a client's line against the receiver and gives back the reply
// bytes: every command the line holds, each answered once in its own form. A
// receiver that fails is the client's answer (RPRT -5, -6), never an error
// raised to the caller; only a stop signal goes through.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/LineService.h"
#include "rigctl/LineGate.h"
#include "rigctl/RigctlReply.h"
#include "rigctl/RigctlSession.h"
#include "station/RigBackend.h"

namespace frgcat {

// The reply bytes, and whether the client asked to end (q, Q).
using RigctlLineResult = LineAnswer;

class RigctlService final : public LineService {
 public:
  // freshMs: how old a reading may be that serves a client (kOperatingMaxAgeMs).
  explicit RigctlService(RigBackend& backend, int freshMs = kOperatingMaxAgeMs);
  RigctlService(const RigctlService&) = delete;  // the session holds the gate
  RigctlService& operator=(const RigctlService&) = delete;

  // A network client's session: its own RigctlClient, and its line's
  // commands answered one at a time through answer().
  std::unique_ptr<LineSession> openSession() override;
  std::string_view fullRefusal() const override { return "RPRT -9\n"; }
  std::string_view overlongRefusal() const override { return "RPRT -1\n"; }

  RigctlLineResult handleLine(std::string_view line, RigctlClient& client);
  // For a client whose own sets need not be remembered.
  RigctlLineResult handleLine(std::string_view line) { return handleLine(line, anonymous_); }
  // One command of a line, in its own form. With LineUse::NotNow, nothing
  // when it needs the line: then nothing was sent and the client is as it was.
  std::optional<std::string> answer(const RigctlRequest& request, RigctlClient& client, LineUse use);
  // While another front holds the line for long (a page's band scan): a
  // command is answered from what the program knows, and one that needs the
  // line gets RPRT -9 at once instead of waiting for it.
  void holdLine(bool held) { held_ = held; }

 private:
  RigctlOutcome execute(const RigctlRequest& request, RigctlClient& client);

  LineGate gate_;
  int freshMs_;
  bool held_ = false;
  RigctlClient anonymous_;
};

}  // namespace frgcat
