// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every open page shows, as the one JSON message the front sends each
// time it changes: the frequency (in 10 Hz units and as the screen writes
// it), mode and filter, VFO or memory with the channel, the dial lock, the
// meter and its dB, and whether the receiver answers.
#include <optional>
#include <string>

#include "receiver/ReceiverData.h"

namespace frgcat {

enum class Answering { Yes, NoAnswer, Lost };

struct PageView {
  std::optional<OperatingData> operating;
  std::optional<MeterReading> meter;
  std::optional<bool> locked;  // not known until a status block is read
  int channel = 0;             // 0 until a status block is read
  Answering answering = Answering::Yes;
  int followPeriodMs = 0;
  bool operator==(const PageView&) const = default;
};

// {"type":"state",...}, the same for every page.
std::string stateMessage(const PageView& view);

}  // namespace frgcat
