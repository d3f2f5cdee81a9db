// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file a form reads whole before it starts (a schedule, a scan's CSV): its
// text, or the exit status once the reason is said on standard error: 2 for
// a file over its bound (it cannot be what was asked for), 1 for one that
// cannot be read, 128 and the signal for a stop while it kept the form
// waiting (a FIFO, a terminal).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace frgcat {

struct FormInput {
  std::optional<std::string> text;
  int status = 0;
};

// notWhat names what an oversized file is not ("not a schedule").
FormInput readFormInput(const std::string& path, std::size_t limit, std::string_view notWhat);

}  // namespace frgcat
