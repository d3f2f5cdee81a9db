// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/MemoryProgram.h"

#include "core/LoadInterrupt.h"
#include "core/Signals.h"
#include "run/MemoryForms.h"
#include "run/StationLine.h"

namespace frgcat {

// Prepares signals, opens the station line and runs the chosen form on it. Handlers go in first,
// so that they cover the file reads too, and a load adds its own Ctrl+C handling. A dry run
// returns before the line is built; otherwise line.finish has the last word on the status.
int runMemoryProgram(const MemoryCommand& command, const ProgramSettings& settings) {
  installSignalHandlers();
  if (command.form == MemoryCommand::Form::Load) catchInterruptBetweenChannels();
  if (command.form == MemoryCommand::Form::Load && command.dryRun) return printLoadFrames(command.path);
  StationLine line(settings, LineEnds::None);
  int status = 2;
  switch (command.form) {
    case MemoryCommand::Form::Save: status = saveMemory(line.receiver, line.trace, command.path); break;
    case MemoryCommand::Form::List: status = listMemory(line.receiver, line.trace); break;
    case MemoryCommand::Form::Load: status = loadMemory(line.receiver, line.trace, command.path); break;
    case MemoryCommand::Form::None: break;
  }
  return line.finish(status);
}

}  // namespace frgcat
