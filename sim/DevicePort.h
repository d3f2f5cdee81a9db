// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiver's end of the line on a serial device that already exists: a
// UART, a USB adapter, one end of a pty pair. The receiver sets it to the
// CAT line itself, since nobody on this side will, and gives it its own
// settings back when it hangs up or ends.
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/Line.h"

namespace frgcat::sim {

class DevicePort final : public Line {
 public:
  // Opens the device (non-blocking, locked) and sets 4800 8N2 raw, no flow
  // control, modem lines ignored. Raises RunTimeError 68 with the path and
  // the reason (missing, not a serial device, held, settings not taken);
  // the device is left as it was then.
  explicit DevicePort(std::string path);
  ~DevicePort() override;
  DevicePort(const DevicePort&) = delete;
  DevicePort& operator=(const DevicePort&) = delete;

  const std::string& portPath() const override { return path_; }
  int fd() const override { return fd_; }
  termios lineSettings() const override;
  std::size_t readSome(std::uint8_t* buffer, std::size_t size) override;
  std::size_t writeSome(const std::uint8_t* data, std::size_t size) override;
  // Lets what the driver still holds go out (bounded), gives the device its
  // own settings back and closes it.
  void hangUp() override;

 private:
  std::string path_;
  int fd_ = -1;
  termios found_{};
  bool settingsTaken_ = false;  // found_ must be given back
};

}  // namespace frgcat::sim
