// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the operator does to the receiver while it runs: turn the dial and
// watch the S-meter move, at set times. Read from a text file of lines
//   SECONDS KHZ          turn the dial to KHZ (up to two decimals)
//   SECONDS meter VALUE  the meter reads VALUE (0 to 255, or 0x00 to 0xFF)
//   SECONDS audio off    the line out falls silent (no samples at all)
//   SECONDS audio on     and comes back
//   SECONDS lock on      the panel's LOCK key: the dial locked
//   SECONDS lock off     and free again
// SECONDS counts from the start of the simulator, up to six decimals, and
// never goes back; '#' starts a comment line. The same steps without a time
// come in through the control FIFO while the simulator runs. Pure.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frgcat::sim {

struct ScriptStep {
  enum class Kind { Dial, Meter, Audio, Lock };
  std::int64_t atNs;  // since start
  Kind kind;
  std::uint32_t value;  // Dial: 10 Hz units; Meter: 0 to 255; Audio and Lock: 1 on, 0 off
  bool operator==(const ScriptStep&) const = default;
};

struct ParsedScript {
  std::vector<ScriptStep> steps;  // in time order
  std::string error;              // "line 3: ..."; empty when the text is good
};

// Raises nothing: a bad line gives the error and no steps.
ParsedScript parseDialScript(std::string_view text);

// One line written to the control FIFO: a script line without its time,
// "KHZ", "meter VALUE", "audio on|off" or "lock on|off"; the step's atNs is 0.
struct ParsedControl {
  std::optional<ScriptStep> step;
  std::string error;  // empty when step is there
};
ParsedControl parseControlLine(std::string_view line);

// "128" or "0x80" as 0 to 255; nothing for anything else.
std::optional<std::uint8_t> parseMeterValue(std::string_view text);

}  // namespace frgcat::sim
