// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A command's answer as the client reads it: the default form (a value a
// line, RPRT for a set or an error) or the extended one (the long name, the
// arguments, labelled values, RPRT), separated by the prefix's character.
#include <string>
#include <vector>

#include "net/RigctlRequest.h"

namespace frgcat {

// rigctld's result codes.
namespace rprt {
inline constexpr int Ok = 0;
inline constexpr int InvalidParameter = -1;
inline constexpr int NotImplemented = -4;
inline constexpr int Timeout = -5;
inline constexpr int IoError = -6;
inline constexpr int Protocol = -8;
inline constexpr int NotAvailable = -11;
}  // namespace rprt

struct RigctlOutcome {
  int code = rprt::Ok;
  std::vector<std::string> values;  // one per reply label, on success
};

std::string formatRigctlReply(const RigctlRequest& request, const RigctlOutcome& outcome);

}  // namespace frgcat
