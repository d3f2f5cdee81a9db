// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A named pipe the simulator holds open at both ends: opening never waits for
// a peer, a reader's writer that leaves never brings end of file, and a
// writer's reader that leaves never turns a write into SIGPIPE.
#include <string>

namespace frgcat::sim {

class NamedFifo {
 public:
  // Makes path a FIFO (mode 0600) unless a FIFO is there already, and opens
  // it read and write without blocking. Raises RunTimeError 55 when path
  // exists and is not a FIFO, 52 when it cannot be made or opened; nothing
  // is left behind then.
  explicit NamedFifo(std::string path);
  // Closes it, and removes it when it made it.
  ~NamedFifo();
  NamedFifo(const NamedFifo&) = delete;
  NamedFifo& operator=(const NamedFifo&) = delete;

  int fd() const { return fd_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool made_ = false;
};

}  // namespace frgcat::sim
