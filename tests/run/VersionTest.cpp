// SPDX-License-Identifier: GPL-3.0-or-later
// --version names the build's home address, or says what a bug report needs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "run/CommandLine.h"

namespace frgcat {
namespace {

// What runCommandLine wrote on standard output, and its exit status.
std::string versionText(const ProgramBuild& build, int& status) {
  // The pipe is read only after runCommandLine has returned, so all its output must fit in the
  // pipe's buffer; more would block the write for good.
  int pipeFds[2];
  EXPECT_EQ(::pipe(pipeFds), 0);
  // Text still buffered from before would otherwise be flushed into the pipe and taken for the
  // program's output.
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(pipeFds[1], STDOUT_FILENO);
  ::close(pipeFds[1]);
  const std::vector<std::string_view> words{"--version"};
  status = runCommandLine(
      words, [](const char*) -> const char* { return nullptr; }, build);
  // Must come before standard output is put back, or the buffered text would miss the pipe.
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::string text;
  char buffer[1024];
  // The read ends only when no write end is open: one was closed above, and restoring standard
  // output closed the other.
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  ::close(pipeFds[0]);
  return text;
}

TEST(Version, NamesTheHomeAddressOrWhatAReportNeeds) {
  int status = -1;
  const std::string withHome = versionText({"1.2.3", "https://example.org/frgcat"}, status);
  EXPECT_EQ(status, 0);
  // Searching backwards from position 0 can match only at the start of the text.
  EXPECT_EQ(withHome.rfind("frgcat 1.2.3\n", 0), 0u) << withHome;
  EXPECT_NE(withHome.find("\nHome page and bug reports: https://example.org/frgcat\n"), std::string::npos) << withHome;
  const std::string without = versionText({"1.2.3", ""}, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(without.find("Home page"), std::string::npos) << without;
  EXPECT_NE(without.find("To report a bug, send this version, the trace file (--trace) and the steps\n"
                         "that led to it; the README's \"Reporting bugs\" says more.\n"),
            std::string::npos)
      << without;
}

}  // namespace
}  // namespace frgcat
