// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The network front on the program's one Receiver and live state: the
// backend, the rigctld service, its listener and the background recovery of
// a lost receiver. The socket is bound when it is built, before a screen or
// a port, so that a busy address is told plainly.
#include <memory>
#include <string>
#include <vector>

#include "core/WaitSource.h"
#include "net/LinkRecovery.h"
#include "net/NetListener.h"
#include "net/ServerLog.h"
#include "rigctl/ReceiverBackend.h"
#include "rigctl/RigctlService.h"
#include "run/StationLine.h"

namespace frgcat {

class NetworkFront {
 public:
  // On settings.listen, with the freshness of settings.freshMs; nothing, and
  // the reason in problem, when the address cannot be had.
  static std::unique_ptr<NetworkFront> open(StationLine& line, const ProgramSettings& settings, ServerLog& log,
                                            std::string& problem);

  ReceiverBackend& backend() { return backend_; }
  RigctlService& service() { return service_; }
  // The clients alone, without the recovery.
  WaitSource& clients() { return *listener_; }
  // What the program's wait serves: the clients, then the recovery.
  std::vector<WaitSource*> sources() { return {listener_.get(), &recovery_}; }

 private:
  NetworkFront(StationLine& line, int freshMs, ServerLog& log);

  ReceiverBackend backend_;
  RigctlService service_;
  LinkRecovery recovery_{backend_};
  std::unique_ptr<NetListener> listener_;
};

}  // namespace frgcat
