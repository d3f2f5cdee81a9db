// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work that must run when a scope ends, however it ends: what the scope set
// up for its own span is put back (a read watch, a wait source, a link opened
// for one exchange), an error included. The work must not raise.
#include <utility>

namespace frgcat {

template <typename Undo>
class AtScopeEnd {
 public:
  explicit AtScopeEnd(Undo undo) : undo_(std::move(undo)) {}
  ~AtScopeEnd() { undo_(); }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

 private:
  Undo undo_;
};

}  // namespace frgcat
