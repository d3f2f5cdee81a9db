// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The link held for a span of work and put back when the span ends, however
// it ends, so the next exchange never inherits a link left open by a failed
// one. Closing raises nothing.
#include "core/RunTimeError.h"
#include "receiver/Receiver.h"

namespace frgcat {

enum class LinkHold {
  // Closed when open, opened now, closed at the end: the receiver takes a
  // dialogue's frames on a link opened for them.
  Afresh,
  // Used as it is when open; otherwise opened now and closed at the end.
  WhileNeeded,
  // Not opened here: the work may open it and leave it open. Closed at the
  // end unless it was open now.
  AsFound,
};

class LinkGuard {
 public:
  // Raises what opening raises (68, 24, StopRequested); then nothing is held.
  LinkGuard(Receiver& receiver, LinkHold hold);
  ~LinkGuard();
  LinkGuard(const LinkGuard&) = delete;
  LinkGuard& operator=(const LinkGuard&) = delete;

  // The end closes nothing: the link is its owner's to close.
  void leaveToOwner() { closeAtEnd_ = false; }

 private:
  Receiver& receiver_;
  bool closeAtEnd_;
};

// Runs work with the link held: put back when the work ends or raises an
// error or a break. A stop leaves the link to its owner, which closes it once
// it has said why the program ends.
template <typename Work>
auto withLink(Receiver& receiver, LinkHold hold, Work work) {
  LinkGuard held(receiver, hold);
  try {
    return work();
  } catch (const StopRequested&) {
    held.leaveToOwner();
    throw;
  }
}

}  // namespace frgcat
