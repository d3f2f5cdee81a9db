// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial port as the link sees it. A seam: PosixSerialDevice is the real
// port through termios, tests use a fake.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace frgcat {

struct ModemLines {
  bool cts = false;
  bool dsr = false;
  bool dcd = false;
};

struct ReceivedByte {
  std::uint8_t value;
  bool lineError;  // framing error or break: the value already has its top bit set
};

class SerialDevice {
 public:
  virtual ~SerialDevice() = default;
  // Opens and configures the port (raw, at the line settings it was given) and raises DTR and RTS.
  // Raises RunTimeError 68 and stays closed when the port cannot be had.
  virtual void open() = 0;
  // Drops DTR and RTS and gives the port back. Never raises; closed stays closed.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // The input lines now; a port without modem lines reports CTS and DSR raised.
  virtual ModemLines modemLines() = 0;
  // Hands bytes to the port without waiting; returns how many it took.
  // Raises RunTimeError 57 when the device has gone.
  virtual std::size_t write(const std::uint8_t* data, std::size_t size) = 0;
  // Bytes handed over and not yet on the line.
  virtual std::size_t outputPending() = 0;
  // Appends whatever has arrived, without waiting; returns true when an
  // overrun was seen since the last call. Raises RunTimeError 57 when gone.
  virtual bool receive(std::vector<ReceivedByte>& out) = 0;
  // Waits up to timeoutMs for input, a hang-up or a signal; true when
  // receive() has something to say.
  virtual bool waitReadable(int timeoutMs) = 0;
  // Waits up to timeoutMs for room to write or for the output to drain.
  virtual void waitWritable(int timeoutMs) = 0;
};

}  // namespace frgcat
