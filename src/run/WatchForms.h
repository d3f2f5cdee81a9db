// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The watch from the command line, without a screen: its files checked and
// the log opened before the first frame, a row a visit, what happens said on
// standard error with its UTC time, the picture at the end and on SIGUSR1,
// and the receiver put back as the scans put it back.
//
// Returns the exit status: 0 done (--for over), 1 when the receiver could not
// be read at the start, could not be put back, the log could not be written
// or there was nothing to visit, 2 for a file it cannot write, one it reads,
// or a log with another header (nothing sent), 128 + the signal when SIGTERM,
// SIGINT or another stop signal ended it. catchWatchSignals must be in place.
#include <string>
#include <string_view>

#include "core/Clock.h"
#include "core/Trace.h"
#include "core/WallClock.h"
#include "receiver/Receiver.h"
#include "scan/ScanStations.h"
#include "scan/WatchCommand.h"

namespace frgcat {

int runWatch(const WatchCommand& command, Receiver& receiver, Clock& clock, WallClock& wall, Trace& trace,
             const ScanSchedule& schedule = {}, const std::string& schedulePath = {});

inline constexpr std::string_view kWatchHeader = "utc,frequency_khz,meter,strength_db";

}  // namespace frgcat
