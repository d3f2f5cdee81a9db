// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operator's terminal as the signal handlers give it back and take it
// again: on a stop from job control (SIGTSTP) and on a fatal signal, the
// settings as found, default colours and the cursor shown; on SIGCONT in the
// foreground, raw mode again and a full repaint. Only async-signal-safe calls
// touch it, and no call here stops on SIGTTOU from the background.
#include <termios.h>

namespace frgcat {

// From now on the handlers know the terminal (settings on in, output on out)
// as raw, to be given back as saved.
void holdTerminal(int in, int out, const termios& saved, const termios& raw);
// Gives the terminal back (escape sequences, then settings) if it is still
// held raw, and forgets it. Safe inside a signal handler; returns whether
// anything was given back.
bool handBackTerminal();
// Hands it back for a stop, keeping it known: takeTerminalAgain() can retake it.
void suspendTerminal();
// After a stop: raw mode again when the program is in the foreground.
void takeTerminalAgain();
// True once after the terminal was taken again: the next drawing repaints all.
bool takeRetaken();

}  // namespace frgcat
