// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiver's end of the line: the master of a pseudo-terminal. It keeps
// a slave descriptor of its own open, so that the program closing and
// reopening the port never makes the master see a hang-up. Since the pair
// then outlives every program, it ends an exclusive mode whose holder died,
// as a real port's last close does.
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/os/Line.h"

namespace frgcat::sim {

class Pty final : public Line {
 public:
  // Opens the master (non-blocking, raw), its own slave descriptor and a
  // watch on the slave's closes. Raises RunTimeError 68 with the errno text
  // when any step fails; nothing stays open then.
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

  int closeWatch() const override { return closeWatch_; }
  // Clears TIOCEXCL when it is set and nobody holds the slave's flock(2),
  // the lock every program of frgcat's takes with it. A close is seen just
  // before the closer's lock goes, so a lock still there is looked at again
  // shortly after.
  bool endGoneHolder(std::int64_t nowNs) override;
  std::optional<std::int64_t> endGoneHolderAtNs() const override { return lookAgainAtNs_; }

 private:
  bool slaveLocked() const;

  int master_ = -1;
  int ownSlave_ = -1;
  int closeWatch_ = -1;  // inotify on the slave's path
  std::string slavePath_;
  std::optional<std::int64_t> lookAgainAtNs_;
  int looksLeft_ = 0;
};

}  // namespace frgcat::sim
