// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of a small input file, for the simulator's script and channel
// plan: numbered from 1, without the line end (LF or CR LF), with blank lines
// and '#' comment lines left out. Pure.
#include <string_view>
#include <vector>

namespace frgcat::sim {

struct TextLine {
  int number;
  std::string_view text;  // a view into the text given
};

std::vector<TextLine> meaningfulLines(std::string_view text);

// The text without blanks and tabs at either end.
std::string_view trimmed(std::string_view text);

// The words of a line, split at blanks and tabs.
std::vector<std::string_view> words(std::string_view text);

}  // namespace frgcat::sim
