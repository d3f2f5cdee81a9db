// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A named pipe through which a test or a demo turns the dial and moves the
// S-meter while the receiver runs: one step a line, as in the dial script
// but without the time ("7050.00", "meter 0x80").
#include <cstddef>
#include <string>
#include <vector>

#include "sim/os/NamedFifo.h"

namespace frgcat::sim {

class ControlFifo {
 public:
  // A line longer than this is cut there and taken as it is (and refused).
  static constexpr std::size_t kMaxLine = 256;

  // Makes path a FIFO (mode 0600) unless a FIFO is there already, and opens
  // it for reading without waiting. The simulator holds it open for writing
  // too, so a writer that comes and goes never leaves it at end of file.
  // Raises RunTimeError 55 when path exists and is not a FIFO, 52 when it
  // cannot be made or opened; nothing is left behind then. It is closed,
  // and removed if it was made here, at the end.
  explicit ControlFifo(std::string path);

  int fd() const { return fifo_.fd(); }
  // The whole lines that have come, without their line feeds; a part line
  // waits for the rest. Raises nothing; a read error gives what came before.
  std::vector<std::string> takeLines();

 private:
  NamedFifo fifo_;
  std::string partial_;
};

}  // namespace frgcat::sim
