// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run-time error the operator was left with: shown by the trap and not
// yet mended by a status read that worked. Ending the program then is no
// success, and the cause with its advice goes to standard error.
#include <optional>
#include <string>

#include "core/RunTimeError.h"

namespace frgcat {

class LastError {
 public:
  void shown(const RunTimeError& error) { error_ = error; }
  // The receiver answered again: nothing is left to report.
  void mended() { error_.reset(); }
  bool pending() const { return error_.has_value(); }
  // "frgcat: error 68 Device unavailable: CAUSE. ADVICE."; empty when none is pending.
  std::string report() const;

 private:
  std::optional<RunTimeError> error_;
};

}  // namespace frgcat
