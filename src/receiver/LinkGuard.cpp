// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/LinkGuard.h"

namespace frgcat {

LinkGuard::LinkGuard(Receiver& receiver, LinkHold hold)
    : receiver_(receiver), closeAtEnd_(hold == LinkHold::Afresh || !receiver.isOpen()) {
  // closeAtEnd_ already holds the state found before this opening. If opening raises, the
  // destructor does not run.
  if (hold == LinkHold::Afresh || (hold == LinkHold::WhileNeeded && closeAtEnd_)) receiver_.reopen();
}

LinkGuard::~LinkGuard() {
  if (closeAtEnd_) receiver_.close();
}

}  // namespace frgcat
