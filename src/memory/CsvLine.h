// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One line of comma-separated values in the common form: commas separate the
// fields; a field in double quotes may hold commas, and "" stands for one quote
// inside it. Blanks around a field are not part of it. A line is one record: a
// quoted field does not run on to the next line.
#include <string>
#include <string_view>
#include <vector>

namespace frgcat {

struct CsvLine {
  std::vector<std::string> fields;
  std::string error;  // empty when the line is well formed; then fields holds them
};

// Raises nothing: a malformed line comes back with its reason in error.
CsvLine splitCsvLine(std::string_view line);

}  // namespace frgcat
