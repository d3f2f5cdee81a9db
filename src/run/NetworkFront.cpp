// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/NetworkFront.h"

namespace frgcat {

NetworkFront::NetworkFront(StationLine& line, ServerLog& log)
    : backend_(line.receiver, line.clock, log), service_(backend_) {}

std::unique_ptr<NetworkFront> NetworkFront::open(StationLine& line, const ListenAddress& address, ServerLog& log,
                                                 std::string& problem) {
  std::unique_ptr<NetworkFront> front(new NetworkFront(line, log));
  front->listener_ = NetListener::open(address, front->service_, log, problem);
  if (front->listener_ == nullptr) return nullptr;
  return front;
}

}  // namespace frgcat
