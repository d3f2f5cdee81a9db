// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/VfoAndLock.h"

#include "receiver/LinkGuard.h"

namespace frgcat {

// The receiver takes these on a link opened for them alone.
void selectVfo(Console&, Receiver& receiver) {
  withLink(receiver, LinkHold::Afresh, [&] { receiver.vfoOperation(); });
}
void lockDial(Console&, Receiver& receiver) {
  withLink(receiver, LinkHold::Afresh, [&] { receiver.lockDial(); });
}
void unlockDial(Console&, Receiver& receiver) {
  withLink(receiver, LinkHold::Afresh, [&] { receiver.unlockDial(); });
}

}  // namespace frgcat
