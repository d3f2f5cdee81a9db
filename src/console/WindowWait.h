// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A terminal too small for the screen: frgcat asks it to grow and shows what
// it needs, centred in what there is, until it has room or the operator quits.
// Nothing else happens meanwhile: no port is opened, nothing is sent.
#include <functional>
#include <optional>
#include <string>

#include "console/Terminal.h"
#include "console/WindowSize.h"
#include "core/Clock.h"
#include "core/StopRequest.h"

namespace frgcat {

// xterm's window operation "resize the text area", never smaller than it is.
std::string growRequest(WindowSize size);

// The terminal cleared and the message centred in it, its words wrapped to
// the columns there are: "frgcat needs 80×25; this window is 80×24. Make it
// taller, or press Q to quit."
std::string smallWindowPicture(WindowSize size);

enum class WindowWaitEnd { Room, Quit };

// Asks the terminal to grow, shows the picture and draws it again on every
// resize until measure() has room (nothing more written then) or Q, Esc or
// Ctrl+C is typed (the terminal cleared). Ctrl+Z suspends as at the menu.
// Raises StopRequested when stop asks for it.
WindowWaitEnd waitForRoom(Terminal& terminal, Clock& clock, const std::function<WindowSize()>& measure,
                          const StopRequest& stop = processStopRequest());

// The wait on the operator's own terminal when it is too small; nothing at
// all, not one byte, when it has room or tells no size. The exit status when
// the program ends there (0 for the operator's quit), otherwise nothing.
std::optional<int> waitUntilTheWindowHasRoom();

}  // namespace frgcat
