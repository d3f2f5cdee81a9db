// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receiver as the network service reaches it, with a gate in front of
// the line: while it is shut, whatever would put a byte on the line raises
// LineWanted before doing anything, and only what the program already knows
// is answered. So a command is first tried with the gate shut: one that
// needs no exchange is answered at once, whoever's turn it is; one that does
// waits for its client's turn on the line.
#include "station/RigBackend.h"

namespace frgcat {

// A command needs the line while the gate is shut; nothing was sent.
struct LineWanted {};

class LineGate final : public RigBackend {
 public:
  explicit LineGate(RigBackend& backend) : backend_(backend) {}

  void setOpen(bool open) { open_ = open; }

  RigReading readOperating() override { return line().readOperating(); }
  std::optional<RigReading> recentOperating(int maxAgeMs) override { return backend_.recentOperating(maxAgeMs); }
  std::uint8_t readMeter() override { return line().readMeter(); }
  std::optional<std::uint8_t> recentMeter(int maxAgeMs) override { return backend_.recentMeter(maxAgeMs); }
  RigStatus readStatus() override { return line().readStatus(); }
  std::optional<bool> knownDialLock(int maxAgeMs) override { return backend_.knownDialLock(maxAgeMs); }
  void setFrequency(std::uint32_t frequency) override { line().setFrequency(frequency); }
  void setMode(ModeSetting setting) override { line().setMode(setting); }
  void vfoOperation() override { line().vfoOperation(); }
  void recallChannel(int channel) override { line().recallChannel(channel); }
  void storeVfoToChannel(int channel) override { line().storeVfoToChannel(channel); }
  void setDialLock(bool locked) override { line().setDialLock(locked); }

 private:
  RigBackend& line() {
    if (!open_) throw LineWanted{};
    return backend_;
  }

  RigBackend& backend_;
  bool open_ = true;
};

}  // namespace frgcat
