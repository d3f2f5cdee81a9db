// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operator's terminal on standard input and output, in raw mode for as
// long as this object lives. Draws on the normal screen (no alternate screen).
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

#include "console/Terminal.h"
#include "console/WindowSize.h"

namespace frgcat {

class PosixTerminal final : public Terminal {
 public:
  // Saves the terminal's settings, enters raw mode (no echo, no line editing,
  // Ctrl+C, Ctrl+S and Ctrl+Q as characters, no output processing) and hides
  // the cursor. Raises RunTimeError 57 (with the errno text) when the
  // settings cannot be read or set; the terminal is then as it was.
  PosixTerminal();
  // Gives the terminal back: restore().
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  // The size of standard output's terminal; none when it tells none (a
  // serial line reports 0x0). Changes nothing.
  static std::optional<WindowSize> windowSize();

  void write(std::string_view bytes) override;
  bool read(std::string& out, int timeoutMs) override;
  bool readWatching(std::string& out, int timeoutMs, std::span<pollfd> extra) override;
  bool inputWaiting() override;
  bool takeResize() override;
  // SIGTSTP to the program's process group, whose handler hands the
  // terminal over and takes it again on SIGCONT.
  void suspend() override;

  // Default colours, the cursor shown in its default shape, and the settings
  // exactly as found. Raises nothing; a second call does nothing.
  void restore();

 private:
  // Every byte out, waiting for room up to timeoutMs each time (-1: as long as
  // it takes). Raises StopRequested when the terminal has gone or a stop
  // signal came.
  void writeAll(std::string_view bytes, int timeoutMs);

  termios saved_{};
  bool raw_ = false;
};

}  // namespace frgcat
