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
// "channel":7}, {"op":"store","channel":7}; the memories: {"op":"memories"}
// (the reply's "memories" holds the table and the channel file),
// {"op":"upload-check","csv":...} (its "dryRun" what --load-memory --dry-run
// prints) and {"op":"load","csv":...}; the band scope: {"op":"scan",
// "from":"9400","to":"9900","step":"5","dwell":50} (kHz as typed; dwell in
// ms), carried out by the front once the reply is sent. "id" is optional and
// echoed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "receiver/Receiver.h"
#include "scan/ScanCommand.h"
#include "station/RigBackend.h"
#include "web/RequestCheck.h"

namespace frgcat {

inline constexpr std::size_t kMaxPageMessageBytes = std::size_t{16} * 1024;

class PageCommands {
 public:
  // receiver: for the memories; without it they are refused.
  explicit PageCommands(RigBackend& backend, Receiver* receiver = nullptr) : backend_(backend), receiver_(receiver) {}

  // The reply to one message; raises nothing but StopRequested.
  std::string handle(std::string_view message, Access access);
  // True once after a command that changed what only the status block
  // holds (the channel, the lock): the front reads it again.
  // The scan a page asked for, once.
  std::optional<ScanCommand> takeScanWanted() {
    std::optional<ScanCommand> wanted = std::move(scanWanted_);
    scanWanted_.reset();
    return wanted;
  }
  bool takeStatusWanted() {
    const bool was = statusWanted_;
    statusWanted_ = false;
    return was;
  }

 private:
  RigBackend& backend_;
  Receiver* receiver_;
  bool statusWanted_ = false;
  std::optional<ScanCommand> scanWanted_;
};

}  // namespace frgcat
