// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a command came to: rigctld's result code and, on success, the values
// it answers, one per reply label of its row.
#include <string>
#include <vector>

namespace frgcat {

// rigctld's result codes.
namespace rprt {
inline constexpr int Ok = 0;
inline constexpr int InvalidParameter = -1;
inline constexpr int NotImplemented = -4;
inline constexpr int Timeout = -5;
inline constexpr int IoError = -6;
inline constexpr int Protocol = -8;
inline constexpr int Rejected = -9;
inline constexpr int NotAvailable = -11;
}  // namespace rprt

struct RigctlOutcome {
  int code = rprt::Ok;
  std::vector<std::string> values;  // one per reply label, on success
};

}  // namespace frgcat
