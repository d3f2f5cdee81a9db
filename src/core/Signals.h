#pragma once
// Signals only set flags; the waits of the program look at them and unwind.

namespace frgcat {

// SIGTERM, SIGHUP and SIGINT request a stop; SIGWINCH notes a resize.
// Installed without SA_RESTART so that a blocked poll() returns at once.
void installSignalHandlers();

// The signal that asked the program to stop, or 0.
int stopSignal();
// Raises StopRequested when a stop signal has arrived.
void throwIfStopRequested();
// True once after each change of the terminal's size.
bool takeResize();

}  // namespace frgcat
