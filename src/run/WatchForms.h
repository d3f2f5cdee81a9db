// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The watch from the command line, without a screen: the log opened (and
// checked) before the first frame, a row a visit, what happens said on
// standard error with its UTC time, the picture at the end and on SIGUSR1.
//
// Returns the exit status: 0 done (--for over), 1 when the receiver could not
// be read at the start, the log could not be written or there was nothing to
// visit, 2 for a log with another header (nothing sent), 128 + the signal
// when SIGTERM, SIGINT or another stop signal ended it. catchWatchSignals
// must be in place.
#include "core/Clock.h"
#include "core/Trace.h"
#include "core/WallClock.h"
#include "receiver/Receiver.h"
#include "scan/ScanStations.h"
#include "scan/WatchCommand.h"

namespace frgcat {

int runWatch(const WatchCommand& command, Receiver& receiver, Clock& clock, WallClock& wall, Trace& trace,
             const ScanSchedule& schedule = {});

inline constexpr std::string_view kWatchHeader = "utc,frequency_khz,meter,strength_db";

}  // namespace frgcat
