// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The link to the receiver on a fake serial device and a fake clock, wired as
// main() wires the real ones: what the tests of the link, the receiver's
// operations and what drives them start from (as a base of their fixture).
#include "FakeClock.h"
#include "FakeSerialDevice.h"
#include "core/Trace.h"
#include "link/CatLink.h"
#include "receiver/ReceiverLine.h"

namespace frgcat::testing {

struct FakeLine {
  FakeClock clock;
  FakeSerialDevice device{clock};
  Trace trace;
  CatLink link{device, clock, trace, line::kLineSettings};
};

}  // namespace frgcat::testing
