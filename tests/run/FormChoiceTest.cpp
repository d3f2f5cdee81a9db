// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "run/FormChoice.h"

namespace frgcat {
namespace {

// Runs twoFormsAtOnce over lists of arguments and compares the message it returns, which is empty
// when there is no clash. The message names the first two different forms in the order given, so a
// third one, as in the --plan-memory case, goes unmentioned. Options such as --port, --mode,
// --output and --follow are not forms and clash with nothing, and --save-memory=x.csv counts just
// as the two-word spelling does.
TEST(FormChoice, TwoFormsAtOnceAreNamedTogether) {
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases{
      {{"--scan", "5900", "6200", "5", "--save-memory", "x.csv"}, "--scan and --save-memory go one at a time"},
      {{"--save-memory=x.csv", "--scan", "5900", "6200", "5"}, "--save-memory and --scan go one at a time"},
      {{"--list-memory", "--scan-memory"}, "--list-memory and --scan-memory go one at a time"},
      {{"--watch", "7050", "--scan-memory"}, "--watch and --scan-memory go one at a time"},
      {{"--serve", "--port", "/dev/ttyUSB0", "--on-air"}, "--serve and --on-air go one at a time"},
      {{"--plan-memory", "--load-memory", "-", "--list-memory"}, "--plan-memory and --load-memory go one at a time"},
      {{"--scan", "5900", "6200", "5", "--mode", "AM", "--output", "x.csv"}, ""},
      {{"--serve", "--listen", "4532", "--follow", "200"}, ""},
      {{"--list-memory", "--list-memory"}, ""},  // one form, given twice: its own parser says so
      {{}, ""},
  };
  for (const auto& [words, message] : cases) {
    SCOPED_TRACE(message);
    EXPECT_EQ(twoFormsAtOnce(words), message);
  }
}

}  // namespace
}  // namespace frgcat
