// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of frgcat-sim. Pure: words in, options or a complaint out.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/DialScript.h"
#include "sim/MemoryPlan.h"
#include "sim/SignalPlan.h"

namespace frgcat::sim {

struct SimOptions {
  std::uint32_t startFrequency = 1'420'000;  // 10 Hz units: 14200.00 kHz
  std::string logPath;                       // empty: no log
  std::string statePath;                     // empty: no state file
  std::string linkPath;                      // empty: no symlink to the port
  std::string devicePath;                    // empty: a pty of its own
  // Log stamps as CLOCK_MONOTONIC itself rather than seconds since start, so
  // that another process can set them against its own clock readings.
  bool logMonotonic = false;
  bool silent = false;
  bool fast = false;
  std::optional<std::size_t> shortCount;  // answer only this many bytes of the block
  std::optional<unsigned> hangupAfter;    // frames before the line goes dead
  // Bytes of the status block sent before the line goes dead in mid-block.
  std::optional<std::size_t> hangupMidBlock;
  std::size_t garbageAfterStatus = 0;  // extra bytes after each block
  // A frequency field the receiver could never hold (0, 0xFFFFFF): written
  // into every block in place of the real one, to show how the display copes.
  std::optional<std::uint32_t> blockFrequency;
  std::uint8_t meter = 0x00;   // the S-meter value until the script moves it
  std::string memoryPath;      // empty: start with no channels
  std::string dialScriptPath;  // empty: nobody turns the dial
  std::string controlPath;     // empty: no control FIFO
  std::string signalsPath;     // empty: no stations, the meter reads its value everywhere
  std::string audioPath;       // empty: no line out
  // What the input files hold, read by loadInputFiles (InputFiles.h) before the start.
  MemoryPlan memoryPlan;
  std::vector<ScriptStep> dialScript;
  std::vector<Station> signals;
};

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  SimOptions options;
  std::string error;  // for Error: what was wrong, one line
};

// Parses the words after the program name; "--name value" and
// "--name=value" both work. Raises nothing: a bad word gives Action::Error.
CommandLine parseCommandLine(std::span<const std::string_view> words);

// The text for --help.
std::string usageText();

}  // namespace frgcat::sim
