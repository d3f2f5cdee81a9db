// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Signals only set flags; the waits of the program look at them and unwind.
// The exceptions give the terminal back at once, as nothing else can run
// first: a stop from job control, and the fatal signals of a fault.
#include <poll.h>

#include <vector>

namespace frgcat {

// Every signal whose default would end the process asks for a stop (SIGTERM,
// SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM and the like); SIGWINCH notes a
// resize; SIGTSTP gives the terminal back and stops, SIGCONT takes it again;
// a fault (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP) gives
// the terminal back and ends the process by the signal's default action.
// SIGPIPE and SIGXFSZ are ignored: the failed write says it instead.
// Installed without SA_RESTART so that a blocked poll() returns at once.
void installSignalHandlers();

// poll() on fds for at most timeoutMs (-1: no limit) that a stop signal ends
// at once, even one that came just before the wait: the stop signals are held
// from the check to the wait, which lets them in (ppoll), so a wait with no
// deadline can sleep until there is work. Returns what poll returns (-1 with
// EINTR for any other signal); raises StopRequested.
int pollUnlessStopped(std::vector<pollfd>& fds, int timeoutMs);

// Raises StopRequested when a stop signal has arrived.
void throwIfStopRequested();
// The stop signal that has arrived, or 0, and the request cleared: a form
// that must still send a few frames before it ends (a scan putting the
// receiver back) takes it and ends with it afterwards. A second signal
// stops it again.
int takeStopSignal();
// True once after each change of the terminal's size.
bool takeResize();

}  // namespace frgcat
