// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Brings the receiver back without a client asking: once the line has
// failed, it tries the port again in the background, 0.5 s after the
// failure, then after 1, 2, 4 and at most 5 s, until the receiver answers.
// Served in the program's one wait, like the listener.
#include <cstdint>
#include <optional>

#include "core/WaitSource.h"

namespace frgcat {

// What the recovery brings back: it says whether it is lost, and tries the
// receiver again when asked (raising what a failed exchange raises).
class RecoverableLink {
 public:
  virtual ~RecoverableLink() = default;
  virtual bool lost() const = 0;
  virtual void tryAgain() = 0;
};

class LinkRecovery final : public WaitSource {
 public:
  static constexpr int kFirstDelayMs = 500;
  static constexpr int kMaxDelayMs = 5000;

  explicit LinkRecovery(RecoverableLink& backend) : backend_(backend) {}

  int watch(std::vector<pollfd>& fds, std::int64_t nowMs) override;
  // Raises only StopRequested.
  void serve(std::span<const pollfd> fds, std::int64_t nowMs) override;

 private:
  RecoverableLink& backend_;
  std::optional<std::int64_t> dueMs_;  // set while the receiver is lost
  int delayMs_ = kFirstDelayMs;
};

}  // namespace frgcat
