// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frgcat --serve: the network front with no terminal at all, until SIGTERM,
// SIGINT or SIGHUP; one line on standard error for each event. Returns the
// exit status: 0 after a stop signal, 2 when the address cannot be had.
#include "run/ProgramSettings.h"

namespace frgcat {

int runServer(const ProgramSettings& settings);

}  // namespace frgcat
