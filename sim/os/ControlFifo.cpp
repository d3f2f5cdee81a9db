// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/os/ControlFifo.h"

#include <errno.h>
#include <unistd.h>

#include <utility>

namespace frgcat::sim {

// Drains the control pipe into whole lines on each call, keeping an unfinished line in partial_
// for the next one.
ControlFifo::ControlFifo(std::string path) : fifo_(std::move(path)) {}

std::vector<std::string> ControlFifo::takeLines() {
  std::vector<std::string> lines;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(fifo_.fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == '\n') {
        lines.push_back(std::move(partial_));
        partial_.clear();
      } else if (partial_.size() < kMaxLine) {
        partial_.push_back(buffer[i]);
      } else {
        // At the 257th byte without a line feed, the first 256 go out as a line and this byte
        // starts the next.
        lines.push_back(std::move(partial_));
        partial_.assign(1, buffer[i]);
      }
    }
  }
  return lines;
}

}  // namespace frgcat::sim
