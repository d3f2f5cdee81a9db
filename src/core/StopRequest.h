// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the program has been asked to stop (a terminating signal, the
// terminal gone), as the waits of the console and the link see it. A seam:
// the real one reads the process's signal flag, tests hand in their own.
#include "core/RunTimeError.h"

namespace frgcat {

class StopRequest {
 public:
  virtual ~StopRequest() = default;
  // The signal that asked the program to stop, or 0.
  virtual int signal() const = 0;
  // Raises StopRequested when a stop has been asked for.
  void throwIfRequested() const {
    if (const int s = signal(); s != 0) throw StopRequested{s};
  }
};

// The process's own: set by the signal handlers of installSignalHandlers().
StopRequest& processStopRequest();

}  // namespace frgcat
