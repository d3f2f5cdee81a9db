// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiver's line out as a named pipe of raw 16-bit mono samples, for a
// sound server's pipe source to read (module-pipe-source of PulseAudio). The
// simulator writes at real time and never waits on it: a chunk that finds
// the pipe full is dropped, so a reader that stops costs nothing and one that
// comes back hears the present, not a backlog.
#include <cstdint>
#include <span>
#include <string>

#include "sim/os/NamedFifo.h"

namespace frgcat::sim {

class AudioFifo {
 public:
  // Writes of at most this size are atomic on a pipe: a chunk goes whole or
  // not at all, and the samples never slip by a byte.
  static constexpr std::size_t kMaxChunkBytes = 4096;

  // Makes path a FIFO (mode 0600) unless a FIFO is there already, and opens
  // it without waiting for a reader; the pipe's buffer is cut to one page so
  // that what waits in it adds little delay. Raises RunTimeError 55 when
  // path exists and is not a FIFO, 52 when it cannot be made or opened;
  // nothing is left behind then. It is closed, and removed if it was made
  // here, at the end.
  explicit AudioFifo(std::string path);

  // Writes the chunk (at most kMaxChunkBytes) whole, or drops it when the
  // pipe is full. Returns whether it went. Raises nothing.
  bool write(std::span<const std::int16_t> samples);

 private:
  NamedFifo fifo_;
};

}  // namespace frgcat::sim
