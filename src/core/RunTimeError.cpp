// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RunTimeError.h"

#include <array>
#include <utility>

#include "core/LogText.h"

namespace frgcat {

namespace {
// Ties each error number to its fixed message and builds errors and their one-line form from that
// table. RunTimeError and errorLine both get their wording through errorMessage, so a new number
// needs an entry here or it reads "Unprintable error".
struct ErrorText {
  int number;
  std::string_view message;
};
constexpr std::array<ErrorText, 8> kMessages{{
    {err::kIllegalFunctionCall, "Illegal function call"},
    {err::kOverflow, "Overflow"},
    {err::kDeviceTimeout, "Device timeout"},
    {err::kBadFileNameOrNumber, "Bad file name or number"},
    {err::kFileAlreadyOpen, "File already open"},
    {err::kDeviceIoError, "Device I/O error"},
    {err::kDeviceUnavailable, "Device unavailable"},
    {err::kCommunicationBufferOverflow, "Communication-buffer overflow"},
}};
}  // namespace

std::string_view errorMessage(int number) {
  for (const auto& entry : kMessages)
    if (entry.number == number) return entry.message;
  return "Unprintable error";
}

// what() carries the fixed message alone; detail and advice are reached only through their
// accessors.
RunTimeError::RunTimeError(int number, std::string detail, std::string advice)
    : std::runtime_error(std::string(errorMessage(number))),
      number_(number),
      detail_(std::move(detail)),
      advice_(std::move(advice)) {}

std::string errorLine(const RunTimeError& error) {
  std::string line = "error " + std::to_string(error.number()) + " " + std::string(error.message());
  // Only the detail is escaped, as the message comes from the table: a line feed in it appears as
  // \x0A.
  if (!error.detail().empty()) line += ": " + printableLine(error.detail());
  return line;
}

}  // namespace frgcat
