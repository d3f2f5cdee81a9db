// SPDX-License-Identifier: GPL-3.0-or-later
// frgcat: a full-screen CAT control program for the YAESU FRG-100 receiver.
// Here the standard descriptors are made safe and run/ takes over: it reads
// the command line and starts the one form it asks for.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/StandardDescriptors.h"
#include "run/CommandLine.h"

int main(int argc, char** argv) {
  frgcat::openClosedStandardDescriptors();
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  return frgcat::runCommandLine(words, [](const char* name) -> const char* { return std::getenv(name); },
                                {FRGCAT_VERSION, FRGCAT_HOME_URL});
}
