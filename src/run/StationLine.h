// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The trace, the clock, the port and the link to the receiver, from the
// settings; and the program's one Receiver on that link with what was last
// read of it. The same for every form of the program; the screen's commands
// send the frame table's line ends, the other forms every frame bare.
#include <string>

#include "core/Clock.h"
#include "core/Trace.h"
#include "link/CatLink.h"
#include "link/PosixSerialDevice.h"
#include "receiver/LiveState.h"
#include "receiver/Receiver.h"
#include "run/ProgramSettings.h"

namespace frgcat {

struct StationLine {
  StationLine(const ProgramSettings& settings, LineEnds lineEnds);

  // A trace that failed says so, once nothing else will be drawn over it.
  void reportTrace() const;
  // The end of a form without a screen: the port closed, a failed trace
  // said; returns status.
  int finish(int status);

  Trace trace;
  SteadyClock clock;
  PosixSerialDevice device;
  CatLink link;
  Receiver receiver;
  LiveState& live;  // the receiver's
};

}  // namespace frgcat
