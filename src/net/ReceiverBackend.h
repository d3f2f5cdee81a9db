// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The network front's receiver: the receiver's own operations, with the
// link left open or closed as the operator's code had it.
#include <functional>
#include <optional>

#include "net/RigBackend.h"
#include "receiver/Receiver.h"

namespace frgcat {

class ReceiverBackend final : public RigBackend {
 public:
  explicit ReceiverBackend(Receiver& receiver) : receiver_(receiver) {}

  // Told of every operating-data read, answered or not, so the program's
  // live state (and with it the operator's band) learns what the network
  // front read.
  std::function<void(const OperatingData&)> onOperating;
  std::function<void()> onUnanswered;
  // The live state's operating data when read less than maxAgeMs ago.
  std::function<std::optional<OperatingData>(int maxAgeMs)> recent;

  RigReading readOperating() override;
  std::optional<RigReading> recentOperating(int maxAgeMs) override;
  std::uint8_t readMeter() override;
  bool readDialLocked() override;
  int readCurrentChannel() override;
  void setFrequency(std::uint32_t frequency) override;
  void setMode(ModeSetting setting) override;
  void vfoOperation() override;
  void recallChannel(int channel) override;
  void storeVfoToChannel(int channel) override;
  void setDialLock(bool locked) override;

 private:
  template <typename Operation>
  auto keepingLinkState(Operation operation);

  Receiver& receiver_;
};

}  // namespace frgcat
