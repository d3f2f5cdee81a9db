// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/NetworkFront.h"

namespace frgcat {

// Builds the backend, then the service that refers to it, and last the listener that serves the
// service. A freshMs of 0 or less means the default of 200 ms.
NetworkFront::NetworkFront(StationLine& line, int freshMs, ServerLog& log)
    : backend_(line.receiver, line.clock, log), service_(backend_, freshMs > 0 ? freshMs : kOperatingMaxAgeMs) {}

std::unique_ptr<NetworkFront> NetworkFront::open(StationLine& line, const ProgramSettings& settings, ServerLog& log,
                                                 std::string& problem) {
  std::unique_ptr<NetworkFront> front(new NetworkFront(line, settings.freshMs, log));
  // settings.listen must hold an address here. If binding fails, front is destroyed on return and
  // problem holds the reason.
  front->listener_ = NetListener::open(*settings.listen, front->service_, log, problem);
  if (front->listener_ == nullptr) return nullptr;
  return front;
}

}  // namespace frgcat
