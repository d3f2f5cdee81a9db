// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scans from the command line, without a screen: --scan and
// --scan-memory on the receiver, the CSV on standard output or replacing a
// file, the picture, a progress line on standard error when it is a
// terminal, and what was put back said at the end.
//
// Returns the exit status: 0 done (or stopped at --stop-at), 1 when the
// receiver or a file failed, 130 on Ctrl+C (catchInterruptBetweenChannels
// must be in place), 128 + the signal when another stop signal ended it.
#include "core/Clock.h"
#include "core/Trace.h"
#include "receiver/Receiver.h"
#include "scan/ScanCommand.h"
#include "scan/ScanStations.h"

namespace frgcat {

// With a schedule, every row ends in the stations on air at its point and
// time, and the picture names them at its peaks.
int runScan(const ScanCommand& command, Receiver& receiver, Clock& clock, Trace& trace,
            const ScanSchedule& schedule = {});

}  // namespace frgcat
