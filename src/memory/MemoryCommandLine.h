// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command-line forms that work on the memory channels without a screen:
//   --save-memory FILE, --list-memory, --load-memory FILE [--dry-run]
// Pure: words in, the form or a complaint out.
#include <span>
#include <string>
#include <string_view>

namespace frgcat {

struct MemoryCommand {
  enum class Form { None, Save, List, Load };
  Form form = Form::None;
  std::string path;  // "-" is standard output for a save
  bool dryRun = false;
  std::string error;  // a bad command line: what was wrong, one line
};

// The words after the program name. Form::None with no error when none of
// the memory options is among them: the words are then the screen program's.
// "--name FILE" and "--name=FILE" both work.
MemoryCommand parseMemoryCommand(std::span<const std::string_view> words);

}  // namespace frgcat
