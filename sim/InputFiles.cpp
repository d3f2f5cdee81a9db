// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/InputFiles.h"

#include <errno.h>
#include <string.h>

#include <fstream>
#include <sstream>

namespace frgcat::sim {

namespace {
// Loads up to three optional text files into SimOptions. Each goes through readText and then its
// own parser, and its result is moved into the options only once the parser reports no error. The
// first failure ends the work, leaving the results of earlier files stored and later files unread.
constexpr std::streamsize kMaxInputBytes = 1 << 20;

// The file's text, or what stopped it being read.
bool readText(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // errno is read before any other call can overwrite the reason the open failed.
    error = path + ": " + strerror(errno);
    return false;
  }
  std::ostringstream buffer;
  // An empty file sets the fail bit on buffer, not on in, so it counts as read and gives empty
  // text.
  buffer << in.rdbuf();
  text = buffer.str();
  if (in.bad()) {
    error = path + ": cannot be read";
    return false;
  }
  if (static_cast<std::streamsize>(text.size()) > kMaxInputBytes) {
    error = path + ": larger than 1 MiB";
    return false;
  }
  return true;
}
}  // namespace

std::string loadInputFiles(SimOptions& options) {
  std::string text;
  std::string error;
  // An empty path means the option was not given; what the options already hold for it then stays.
  if (!options.memoryPath.empty()) {
    if (!readText(options.memoryPath, text, error)) return error;
    ParsedPlan parsed = parseMemoryPlan(text);
    if (!parsed.error.empty()) return options.memoryPath + " " + parsed.error;
    options.memoryPlan = std::move(parsed.plan);
  }
  if (!options.dialScriptPath.empty()) {
    if (!readText(options.dialScriptPath, text, error)) return error;
    ParsedScript parsed = parseDialScript(text);
    if (!parsed.error.empty()) return options.dialScriptPath + " " + parsed.error;
    options.dialScript = std::move(parsed.steps);
  }
  if (!options.signalsPath.empty()) {
    if (!readText(options.signalsPath, text, error)) return error;
    ParsedSignals parsed = parseSignals(text);
    if (!parsed.error.empty()) return options.signalsPath + " " + parsed.error;
    options.signals = std::move(parsed.stations);
  }
  return {};
}

}  // namespace frgcat::sim
