// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiver's end of the line: the master of a pseudo-terminal. It keeps
// a slave descriptor of its own open, so that the program closing and
// reopening the port never makes the master see a hang-up.
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/os/Line.h"

namespace frgcat::sim {

class Pty final : public Line {
 public:
  // Opens the master (non-blocking, raw) and its own slave descriptor.
  // Raises RunTimeError 68 with the errno text when any step fails; nothing
  // stays open then.
  Pty();
  ~Pty() override;
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // "/dev/pts/N".
  const std::string& slavePath() const { return slavePath_; }
  const std::string& portPath() const override { return slavePath_; }
  // The master; -1 once hung up.
  int fd() const override { return master_; }

  // The slave's line settings as the program left them (on Linux the
  // master's attributes are the slave's). Raises RunTimeError 57 on failure.
  termios lineSettings() const override;
  // Reads what has arrived, without waiting; 0 when nothing is there.
  // Raises RunTimeError 57 on a read error.
  std::size_t readSome(std::uint8_t* buffer, std::size_t size) override;
  // Writes as much as the pty takes now; returns how much. Raises
  // RunTimeError 57 on a write error other than a full buffer.
  std::size_t writeSome(const std::uint8_t* data, std::size_t size) override;
  // Closes the master and the own slave descriptor: the program's side of
  // the line goes dead. Idempotent; raises nothing.
  void hangUp() override;

 private:
  int master_ = -1;
  int ownSlave_ = -1;
  std::string slavePath_;
};

}  // namespace frgcat::sim
