// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a command came to: rigctld's result code and, on success, the values
// it answers, one per reply label of its row.
#include <string>
#include <vector>

namespace frgcat {

// rigctld's result codes.
namespace rprt {
inline constexpr int kOk = 0;
inline constexpr int kInvalidParameter = -1;
inline constexpr int kNotImplemented = -4;
inline constexpr int kTimeout = -5;
inline constexpr int kIoError = -6;
inline constexpr int kProtocol = -8;
inline constexpr int kRejected = -9;
inline constexpr int kNotAvailable = -11;
}  // namespace rprt

struct RigctlOutcome {
  int code = rprt::kOk;
  std::vector<std::string> values;  // one per reply label, on success
};

}  // namespace frgcat
