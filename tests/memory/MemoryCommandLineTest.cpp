// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "memory/MemoryCommandLine.h"

namespace frgcat {
namespace {

// Hands a list of words to the command parser and checks the form, file and dry-run flag it
// returns, or the error text. The accepted commands must leave the error empty; for the refused
// ones only the error is compared.
MemoryCommand parse(std::vector<std::string_view> words) { return parseMemoryCommand(words); }

TEST(MemoryCommandLine, NamesTheFormAndItsFile) {
  using Form = MemoryCommand::Form;
  struct Case {
    std::vector<std::string_view> words;
    Form form;
    const char* path;
    bool dryRun;
  };
  // The file may follow as its own word or after an equals sign, and --dry-run may stand on either
  // side of it. A lone dash is passed on as the path. With no memory option the form is None
  // without an error, so --help is left for other code to handle.
  const Case cases[] = {
      {{"--save-memory", "plan.csv"}, Form::Save, "plan.csv", false},
      {{"--save-memory", "-"}, Form::Save, "-", false},
      {{"--save-memory=plan.csv"}, Form::Save, "plan.csv", false},
      {{"--list-memory"}, Form::List, "", false},
      {{"--load-memory", "plan.csv"}, Form::Load, "plan.csv", false},
      {{"--load-memory", "plan.csv", "--dry-run"}, Form::Load, "plan.csv", true},
      {{"--dry-run", "--load-memory=a,b.csv"}, Form::Load, "a,b.csv", true},
      {{}, Form::None, "", false},
      {{"--help"}, Form::None, "", false},  // the screen program's words
  };
  for (const Case& c : cases) {
    // The empty list needs its own label, as words[0] would read past its end.
    SCOPED_TRACE(c.words.empty() ? "(none)" : std::string(c.words[0]));
    const MemoryCommand command = parse(c.words);
    EXPECT_EQ(command.error, "");
    EXPECT_EQ(command.form, c.form);
    EXPECT_EQ(command.path, c.path);
    EXPECT_EQ(command.dryRun, c.dryRun);
  }
}

TEST(MemoryCommandLine, SaysWhatIsWrong) {
  struct Case {
    std::vector<std::string_view> words;
    const char* error;
  };
  // An option is not taken as the file, so --load-memory followed by --dry-run lacks one, as does
  // an equals sign with nothing after it. A word such as --help passes on its own but is refused
  // beside a memory option.
  const Case cases[] = {
      {{"--save-memory"}, "--save-memory needs a file"},
      {{"--save-memory="}, "--save-memory needs a file"},
      {{"--load-memory", "--dry-run"}, "--load-memory needs a file"},
      {{"--list-memory=x"}, "--list-memory takes no file"},
      {{"--dry-run"}, "--dry-run goes with --load-memory"},
      {{"--save-memory", "a", "--dry-run"}, "--dry-run goes with --load-memory"},
      {{"--list-memory", "--save-memory", "a"}, "one of --save-memory, --list-memory and --load-memory at a time"},
      {{"--list-memory", "extra"}, "unexpected argument extra (try --help)"},
      {{"--help", "--list-memory"}, "unexpected argument --help (try --help)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const MemoryCommand command = parse(c.words);
    EXPECT_EQ(command.error, c.error);
  }
}

}  // namespace
}  // namespace frgcat
