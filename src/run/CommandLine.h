// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one top: the whole command line read (the settings, the
// schedule's settings, and the form asked for: the screen, the server, a
// memory form, a scan, a schedule form, --help, --version) and the one form
// started, its exit status returned. What cannot be carried out is said
// through FormReport, with exit status 2, before anything is opened.
#include <span>
#include <string_view>

#include "run/ProgramSettings.h"

namespace frgcat {

// What the build says of itself, for --version.
struct ProgramBuild {
  std::string_view version;
  std::string_view homeUrl;  // empty: none
};

int runCommandLine(std::span<const std::string_view> words, Environment environment, const ProgramBuild& build);

}  // namespace frgcat
