// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a file's text a line at a time, for the forms that take a whole
// file first (channel files, schedules, a scan's rows, a watch's log).
#include <string_view>

namespace frgcat {

// Takes the first line off text and returns it without its line end (LF or
// CR LF); the last line needs none. Pure.
inline std::string_view takeLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

}  // namespace frgcat
