// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/StationLine.h"

#include <cstdio>

#include "receiver/ReceiverModel.h"

namespace frgcat {

namespace {
// Builds the line to the receiver from the settings and ends it. Members are built in the order
// the struct declares them, each from earlier ones, so that order must hold.
Trace traceAt(const std::string& path) { return path.empty() ? Trace() : Trace(path); }
}  // namespace

StationLine::StationLine(const ProgramSettings& settings, LineEnds lineEnds)
    : trace(traceAt(settings.tracePath)),
      device(settings.port, trace, kFrg100.line, settings.portName),
      link(device, clock, trace, kFrg100.line),
      receiver(link, lineEnds),
      live(receiver.live()) {}

int StationLine::finish(int status) {
  // Closed before the trace is reported, so a trace failure during closing is said too.
  link.closeLink();
  reportTrace();
  return status;
}

void StationLine::reportTrace() const {
  if (const std::string problem = trace.problem(); !problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
}

}  // namespace frgcat
