// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ctrl+C during a load asks it to stop between channels, not at once, so that
// the VFO can still be put back: SIGINT only sets this flag, which the load
// looks at before each channel. SIGTERM, SIGHUP and SIGQUIT still stop it at once.
namespace frgcat {

// Replaces the SIGINT handler (without SA_RESTART, as the other stop signals).
void catchInterruptBetweenChannels();
// True once SIGINT has arrived since catchInterruptBetweenChannels.
bool interruptAsked();
// The signal that stops a read or write of a file a user named: any stop
// signal, Ctrl+C too (which between channels or points only asks to stop).
int stopOrInterruptSignal();

}  // namespace frgcat
