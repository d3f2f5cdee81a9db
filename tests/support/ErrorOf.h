// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The number of the run-time error an action raised, 0 when it raised none.
#include <functional>

#include "core/RunTimeError.h"

namespace frgcat::testing {

inline int errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunTimeError& error) {
    return error.number();
  }
  return 0;
}

}  // namespace frgcat::testing
