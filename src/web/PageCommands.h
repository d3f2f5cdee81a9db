// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a page asks of the receiver, one JSON message at a time, and the one
// reply each gets: {"type":"reply","id":...,"op":...} when it was done, or
// {"type":"error","id":...,"reason":...} for a message that is not one, a
// value the receiver cannot hold, a viewer's request to tune, or a receiver
// that ignored it or did not answer. A set is read back, as the rigctld
// front reads its sets back.
//
// Messages: {"op":"tune","khz":"14200.00"}, {"op":"step","step":"fine"|"mhz",
// "dir":"up"|"down"}, {"op":"mode","mode":"AM","filter":"wide"|"narrow"},
// {"op":"lock","on":true}, {"op":"vfo"}, {"op":"mem"}, {"op":"recall",
// "channel":7}, {"op":"store","channel":7}; "id" is optional and echoed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "station/RigBackend.h"
#include "web/RequestCheck.h"

namespace frgcat {

inline constexpr std::size_t kMaxPageMessageBytes = 4096;

class PageCommands {
 public:
  explicit PageCommands(RigBackend& backend) : backend_(backend) {}

  // The reply to one message; raises nothing but StopRequested.
  std::string handle(std::string_view message, Access access);
  // True once after a command that changed what only the status block
  // holds (the channel, the lock): the front reads it again.
  bool takeStatusWanted() {
    const bool was = statusWanted_;
    statusWanted_ = false;
    return was;
  }

 private:
  RigBackend& backend_;
  bool statusWanted_ = false;
};

}  // namespace frgcat
