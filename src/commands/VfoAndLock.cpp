// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/VfoAndLock.h"

namespace frgcat {

namespace {
// The receiver takes these on a link opened for them alone.
template <typename Operation>
void alone(Receiver& receiver, Operation operation) {
  receiver.reopen();
  operation();
  receiver.close();
}
}  // namespace

void selectVfo(Console&, Receiver& receiver) {
  alone(receiver, [&] { receiver.vfoOperation(); });
}
void lockDial(Console&, Receiver& receiver) {
  alone(receiver, [&] { receiver.lockDial(); });
}
void unlockDial(Console&, Receiver& receiver) {
  alone(receiver, [&] { receiver.unlockDial(); });
}

}  // namespace frgcat
