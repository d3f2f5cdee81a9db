#include "commands/VfoAndLock.h"

#include "link/CatFrame.h"

namespace frgcat {

namespace {
void sendAlone(Program& program, const CatFrame& frame) {
  program.link.closeLink();
  program.link.openLink();
  sendFrame(program.link, frame);
  program.link.closeLink();
}
}  // namespace

void selectVfo(Program& program) { sendAlone(program, frames::vfoOperation); }
void lockDial(Program& program) { sendAlone(program, frames::dialLock); }
void unlockDial(Program& program) { sendAlone(program, frames::dialUnlock); }

}  // namespace frgcat
