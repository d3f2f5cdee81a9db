// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGTERM, SIGINT and SIGHUP end the simulator cleanly. They stay blocked
// except inside the loop's wait, so one can never slip in between the check
// and the wait.
#include <signal.h>

namespace frgcat::sim {

// Installs the handlers, blocks the three signals and returns the mask to
// wait with (the old one, which lets them through). Also ignores SIGPIPE.
// Raises RunTimeError 5 when the signal mask cannot be changed.
sigset_t installStopSignals();

// The signal that asked for the stop, or 0.
int stopSignal();

}  // namespace frgcat::sim
