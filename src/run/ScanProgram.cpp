// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ScanProgram.h"

#include "core/Signals.h"
#include "memory/LoadInterrupt.h"
#include "run/StationLine.h"
#include "scan/ScanForms.h"

namespace frgcat {

// Runs one scan on a StationLine of its own, with both signal setups made before the line is built
// and the link closed once runScan returns.
int runScanProgram(const ScanCommand& command, const ProgramSettings& settings) {
  installSignalHandlers();
  catchInterruptBetweenChannels();
  StationLine line(settings, LineEnds::None);
  return line.finish(runScan(command, line.receiver, line.clock, line.trace));
}

}  // namespace frgcat
