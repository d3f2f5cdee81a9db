// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files the simulator reads before it starts: the channel plan, the
// dial script and the stations on the air. A bad one stops it before the pty opens.
#include <string>

#include "sim/SimOptions.h"

namespace frgcat::sim {

// Reads and checks the channel plan, the dial script and the stations the
// options name into memoryPlan, dialScript and signals. Returns what is wrong ("plan.csv line 3:
// unknown mode XM"), or an empty text when all are good. Raises nothing.
std::string loadInputFiles(SimOptions& options);

}  // namespace frgcat::sim
