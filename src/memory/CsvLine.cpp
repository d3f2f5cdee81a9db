// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/CsvLine.h"

namespace frgcat {

namespace {
// Splits one line in a single pass, with the index at moving from left to right. Each turn of the
// outer loop skips blanks, takes one quoted or unquoted field and stores it, then returns at the
// end of the line or steps over a comma. A malformed field returns early with error set, and
// fields then holds just those before it.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}
}  // namespace

CsvLine splitCsvLine(std::string_view line) {
  CsvLine result;
  std::size_t at = 0;
  for (;;) {
    while (at < line.size() && isBlank(line[at])) ++at;
    std::string field;
    if (at < line.size() && line[at] == '"') {
      ++at;
      for (;;) {
        if (at >= line.size()) {
          result.error = "a quoted field is not closed";
          return result;
        }
        if (line[at] == '"') {
          if (at + 1 < line.size() && line[at + 1] == '"') {
            field += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        field += line[at++];
      }
      while (at < line.size() && isBlank(line[at])) ++at;
      if (at < line.size() && line[at] != ',') {
        result.error = "text after the closing quote of field " + std::to_string(result.fields.size() + 1);
        return result;
      }
    } else {
      const std::size_t end = line.find(',', at);
      const std::string_view raw = trimmed(line.substr(at, end == std::string_view::npos ? line.npos : end - at));
      if (raw.find('"') != std::string_view::npos) {
        result.error = "a quote inside unquoted field " + std::to_string(result.fields.size() + 1);
        return result;
      }
      field = raw;
      at = end == std::string_view::npos ? line.size() : end;
    }
    result.fields.push_back(std::move(field));
    // Checked after the field is stored, so an empty line gives one empty field, and "a," gives
    // two: after the comma the next turn stores an empty one.
    if (at >= line.size()) return result;
    ++at;  // the comma
  }
}

}  // namespace frgcat
