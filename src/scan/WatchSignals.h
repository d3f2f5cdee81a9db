// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The watch's signals, caught as flags so that the watch acts on them between
// visits: SIGTERM and SIGINT end it once the visit in progress is written,
// SIGHUP opens the log again, SIGUSR1 asks for the picture. The other stop
// signals stay installSignalHandlers' own: the watch takes them between
// visits, or they break off the exchange in flight.
namespace frgcat {

// Replaces the four handlers (without SA_RESTART, so that a sleep ends).
void catchWatchSignals();
// SIGTERM or SIGINT once one has come, else 0.
int watchEndSignal();
// True once after each SIGHUP, each SIGUSR1.
bool takeReopenAsked();
bool takePlotAsked();
// The signal that stops a read or write of a file a user named, the end
// signals among them.
int watchStopSignal();

}  // namespace frgcat
