// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/MemoryCommandLine.h"

#include <algorithm>
#include <array>

namespace frgcat {

namespace {

// Sorts the command-line words into one memory form with its file, or a one-line complaint. A
// first pass looks for any memory option and, finding none, leaves the words alone; a second pass
// then takes them strictly, so a word it does not know becomes an error. The table drives both
// passes: a new form needs an entry there.
struct FormName {
  std::string_view option;
  MemoryCommand::Form form;
  bool takesFile;
};
constexpr std::array<FormName, 3> kForms{{
    {.option = "--save-memory", .form = MemoryCommand::Form::Save, .takesFile = true},
    {.option = "--list-memory", .form = MemoryCommand::Form::List, .takesFile = false},
    {.option = "--load-memory", .form = MemoryCommand::Form::Load, .takesFile = true},
}};
constexpr std::string_view kDryRun = "--dry-run";

bool isMemoryWord(std::string_view word) {
  // Without an equals sign find gives npos, and substr then keeps the whole word.
  const std::string_view name = word.substr(0, word.find('='));
  return name == kDryRun ||
         std::any_of(kForms.begin(), kForms.end(), [&](const FormName& f) { return f.option == name; });
}

MemoryCommand complaint(std::string text) {
  MemoryCommand command;
  command.error = std::move(text);
  return command;
}

}  // namespace

MemoryCommand parseMemoryCommand(std::span<const std::string_view> words) {
  if (std::none_of(words.begin(), words.end(), isMemoryWord)) return {};
  MemoryCommand command;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == kDryRun) {
      command.dryRun = true;
      continue;
    }
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    const auto form = std::find_if(kForms.begin(), kForms.end(), [&](const FormName& f) { return f.option == name; });
    if (form == kForms.end()) return complaint("unexpected argument " + std::string(word) + " (try --help)");
    // This also refuses the same option given twice.
    if (command.form != MemoryCommand::Form::None)
      return complaint("one of --save-memory, --list-memory and --load-memory at a time");
    command.form = form->form;
    if (!form->takesFile) {
      if (equals != std::string_view::npos) return complaint(std::string(name) + " takes no file");
      continue;
    }
    if (equals != std::string_view::npos) {
      command.path = std::string(word.substr(equals + 1));
    } else if (i + 1 < words.size() && !(words[i + 1].starts_with("--"))) {
      // Advancing i consumes the file name, so the loop does not take it for an unexpected
      // argument. A single "-" passes, since only words starting with "--" are held back.
      command.path = std::string(words[++i]);
    }
    // Reached both for a missing word and for "--save-memory=" with nothing after it.
    if (command.path.empty()) return complaint(std::string(name) + " needs a file");
  }
  // Checked after the loop, so --dry-run may stand before or after --load-memory.
  if (command.dryRun && command.form != MemoryCommand::Form::Load)
    return complaint("--dry-run goes with --load-memory");
  return command;
}

}  // namespace frgcat
