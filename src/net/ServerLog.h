// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the network front tells what happened, one line an event: where it
// listens, the port opened, the receiver lost (with the error and its advice)
// and back, a client refused and why. Never one line a command.
#include <string>

namespace frgcat {

class ServerLog {
 public:
  virtual ~ServerLog() = default;
  virtual void event(const std::string& text) = 0;
};

}  // namespace frgcat
