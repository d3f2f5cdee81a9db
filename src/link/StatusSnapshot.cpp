/*
 * Fills the caller's snapshot in place over a freshly opened link, so a raise midway leaves the
 * later bytes as they were.
 */
#include "link/StatusSnapshot.h"

#include "link/CatFrame.h"

namespace frgcat {

void readStatusSnapshot(CatLink& link, StatusSnapshot& snapshot) {
  link.closeLink();
  link.openLink();
  sendFrame(link, frames::statusUpdate);
  for (int position = 1; position <= StatusSnapshot::Size; ++position)
    snapshot.bytes[static_cast<std::size_t>(position - 1)] = link.readByte();
}

}  // namespace frgcat
