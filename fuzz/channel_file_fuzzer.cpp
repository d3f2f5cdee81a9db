// SPDX-License-Identifier: GPL-3.0-or-later
// The channel-file reader on any text, as an operator's editor or spreadsheet
// may leave it. Every row it takes must be one the receiver can hold, every
// line is a row, a problem or skipped, and the rows written out again in the
// file's own form read back as the same rows with no problem.
//
// Input: the file's text, byte for byte.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "memory/ChannelFile.h"
#include "receiver/ReceiverData.h"

namespace {

using frgcat::ChannelFile;
using frgcat::ChannelRow;

int lineCount(std::string_view text) {
  int lines = 0;
  for (std::size_t at = 0; at < text.size(); ++lines) {
    const std::size_t end = text.find('\n', at);
    at = end == std::string_view::npos ? text.size() : end + 1;
  }
  return lines;
}

// A field in double quotes, each quote inside doubled.
std::string quotedField(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string rowLine(const ChannelRow& row) {
  const std::string channel = row.channel == frgcat::kVfoRow ? "VFO" : std::to_string(row.channel);
  return channel + "," + frgcat::formatKilohertz(row.frequency) + "," +
         std::string(frgcat::modeName(row.setting.mode)) + "," + std::string(frgcat::filterName(row.setting.filter)) +
         "," + quotedField(row.name) + "\n";
}

void checkRows(const ChannelFile& file, int lines) {
  std::set<int> channels;
  std::set<int> rowLines;
  int previous = 0;
  for (const ChannelRow& row : file.rows) {
    FUZZ_CHECK(row.line > previous && row.line <= lines);
    previous = row.line;
    rowLines.insert(row.line);
    FUZZ_CHECK(row.channel == frgcat::kVfoRow || (row.channel >= 1 && row.channel <= frgcat::kChannelCount));
    FUZZ_CHECK(channels.insert(row.channel).second);
    FUZZ_CHECK(frgcat::isTunable(row.frequency));
    FUZZ_CHECK(row.setting.filter == frgcat::Filter::Wide || row.setting.mode == frgcat::Mode::Cw ||
               row.setting.mode == frgcat::Mode::Am);
    FUZZ_CHECK(row.name.find('\n') == std::string::npos);
  }
  previous = 0;
  for (const frgcat::RowProblem& problem : file.problems) {
    // A text with no header at all is told on line 1, whatever it holds.
    FUZZ_CHECK(problem.line > previous && problem.line <= std::max(lines, 1));
    previous = problem.line;
    FUZZ_CHECK(!problem.reason.empty());
    FUZZ_CHECK(rowLines.count(problem.line) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ChannelFile file = frgcat::parseChannelFile(text);
  checkRows(file, lineCount(text));

  std::string written = std::string(frgcat::kChannelFileHeader) + "\n";
  for (const ChannelRow& row : file.rows) written += rowLine(row);
  const ChannelFile again = frgcat::parseChannelFile(written);
  FUZZ_CHECK(again.problems.empty());
  FUZZ_CHECK(again.rows.size() == file.rows.size());
  for (std::size_t i = 0; i < again.rows.size() && i < file.rows.size(); ++i) {
    const ChannelRow& first = file.rows[i];
    const ChannelRow& second = again.rows[i];
    FUZZ_CHECK(second.line == static_cast<int>(i) + 2);
    FUZZ_CHECK(second.channel == first.channel && second.frequency == first.frequency);
    FUZZ_CHECK(second.setting == first.setting && second.name == first.name);
  }
  return 0;
}
