// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial port through termios: raw, exclusive, at the line settings it
// is given, with the modem lines through ioctl. Framing errors and breaks come marked (PARMRK)
// and are decoded here; overruns come from the driver's counters.
#include <sys/types.h>
#include <termios.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Trace.h"
#include "link/LineSettings.h"
#include "link/ParmrkDecoder.h"
#include "link/PortAdvice.h"
#include "link/SerialDevice.h"

namespace frgcat {

class PosixSerialDevice final : public SerialDevice {
 public:
  // Only the speed and framing of line matter here. settingName is how the
  // path was given ("--port", "FRGCAT_PORT"), named in the advice of a 68.
  PosixSerialDevice(std::string path, Trace& trace, const LineSettings& line, std::string settingName = "FRGCAT_PORT");
  // Closes an open port, and gives the port back the settings it had before
  // the first open, so frgcat leaves it as it found it.
  ~PosixSerialDevice() override;
  PosixSerialDevice(const PosixSerialDevice&) = delete;
  PosixSerialDevice& operator=(const PosixSerialDevice&) = delete;

  // Opens, locks and configures the port, flushes its input and raises DTR and RTS.
  // Raises 68 "PATH: reason" (missing, not a tty, no permission, held by
  // another program, settings not known or not taken) and stays closed.
  void open() override;
  // Throws away output the driver still holds, drops DTR and RTS, unlocks
  // and closes. Never raises.
  void close() override;
  bool isOpen() const override { return fd_ >= 0; }
  // Raises 57 when the port has gone; a port without modem lines (a
  // pseudo-terminal) reports CTS, DSR and DCD raised without asking.
  ModemLines modemLines() override;
  // Raises 57 when the port has gone; 0 when the driver's buffer is full.
  std::size_t write(const std::uint8_t* data, std::size_t size) override;
  // Raises 57 when the port has gone; 0 when the driver cannot tell.
  std::size_t outputPending() override;
  // Raises 57 when the port has gone (end of file, EIO, hang-up).
  bool receive(std::vector<ReceivedByte>& out) override;
  // False on time-out or a signal; true on input, hang-up or error.
  bool waitReadable(int timeoutMs) override;
  void waitWritable(int timeoutMs) override;

 private:
  // Closes what was opened and raises 68 with the reason and the advice its refusal calls for.
  [[noreturn]] void unavailable(const std::string& reason, PortRefusal refusal = PortRefusal::Other);
  [[noreturn]] void gone(const std::string& reason);
  void configure();
  void giveSettingsBack();
  void raiseOutputLines();
  void probeModemLines();
  bool inputReady();  // raises 57 on a hang-up
  std::optional<long> overrunTotal();
  bool readOverrun();
  void traceLines(const ModemLines& lines);

  std::string path_;
  std::string settingName_;
  Trace& trace_;
  LineSettings line_;
  int fd_ = -1;
  bool exclusive_ = false;        // TIOCEXCL set by this open
  std::optional<termios> found_;  // the port's settings before the first open
  dev_t foundDevice_ = 0;         // the node they were found on
  bool hasModemLines_ = true;
  bool hasCounters_ = true;
  long overrunCount_ = 0;
  bool linesTraced_ = false;
  ModemLines lastLines_;
  ParmrkDecoder decoder_;
};

}  // namespace frgcat
