// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/ScanCommand.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>
#include <vector>

#include "core/OptionWords.h"
#include "memory/ChannelFile.h"

namespace frgcat {

// Turns the words of a command line into a ScanCommand, and holds the help text and the small
// parsers and formatters that go with it. parseScanCommand finds the form, reads the sweep range
// at once and collects the options; only when the form is known does it check each option against
// the kOptions table and run its setter. Setters write into the command and return a complaint,
// empty when all is well. The first complaint ends the parse. The sweep helpers count and number
// the points from the same from, to and step.
const std::string_view kScanUsage =
    "Scans, without a screen (CSV on standard output or --output; see frgcat(1)):\n"
    "  --scan FROM TO STEP  tune from FROM to TO kHz a STEP at a time, reading the\n"
    "                       S-meter at each: frequency_khz,meter,strength_db\n"
    "                       (--scan 5900 6200 5 is the 49 m band in 5 kHz channels)\n"
    "  --scan-memory        recall each stored channel and read the S-meter:\n"
    "                       channel,frequency_khz,mode,filter,name,meter,strength_db\n"
    "  --mode MODE          with --scan: LSB, USB, CW, CW-N, AM, AM-N or FM (default:\n"
    "                       the receiver's mode)\n"
    "  --skip LIST          with --scan-memory: channels passed over, as 3,5-7,51\n"
    "  --names FILE         with --scan-memory: names from a channel file\n"
    "  --dwell MS           wait from tuning to reading the meter, 0 to 2000 (50)\n"
    "  --output FILE        the CSV to FILE at the end, as --save-memory writes\n"
    "                       (default: standard output, a row as it is read)\n"
    "  --plot FILE.svg      a picture of the meter against frequency or channel\n"
    "  --stop-at LEVEL      stop at the first meter reading of LEVEL (0 to 255) or\n"
    "                       more and stay tuned there\n"
    "  The receiver's frequency, mode and memory operation are put back at the end\n"
    "  and on Ctrl+C (exit status 130, the rows so far kept). strength_db is an\n"
    "  approximate calibration in dB over S9.\n"
    "\n";

namespace {

constexpr std::string_view kSweep = "--scan";
constexpr std::string_view kMemory = "--scan-memory";

struct ModeName {
  std::string_view name;
  ModeSetting setting;
};
// Both directions of the name lookup use this table, so a name that --mode takes is also the name
// that scanModeName gives for that setting.
constexpr std::array<ModeName, 7> kModeNames{{
    {"LSB", {Mode::Lsb, Filter::Wide}},
    {"USB", {Mode::Usb, Filter::Wide}},
    {"CW", {Mode::Cw, Filter::Wide}},
    {"CW-N", {Mode::Cw, Filter::Narrow}},
    {"AM", {Mode::Am, Filter::Wide}},
    {"AM-N", {Mode::Am, Filter::Narrow}},
    {"FM", {Mode::Fm, Filter::Wide}},
}};

// The whole text has to be a number within the bounds. from_chars stops at the first character it
// cannot use, so "50ms" is caught by the comparison of end; a leading space or plus sign and a
// value too big for int are refused through ec.
std::optional<int> parseWhole(std::string_view text, int lowest, int highest) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value < lowest || value > highest)
    return std::nullopt;
  return value;
}

// Sets one option from its value; returns what is wrong, or nothing.
using Setter = std::string (*)(ScanCommand&, std::string_view);

// One row per option: its name, the form it belongs to and the function that stores its value. A
// new option needs a row here and, in kOptions, a matching array size.
struct OptionRow {
  std::string_view name;
  ScanCommand::Form only;  // None: both scans
  Setter set;
};

std::string setDwell(ScanCommand& c, std::string_view v) {
  const std::optional<int> ms = parseWhole(v, 0, kLongestDwellMs);
  if (!ms) return "--dwell must be whole milliseconds from 0 to 2000, not \"" + std::string(v) + "\"";
  c.dwellMs = *ms;
  return {};
}

std::string setMode(ScanCommand& c, std::string_view v) {
  c.mode = scanModeFromName(v);
  if (!c.mode) return "unknown mode \"" + std::string(v) + "\" (LSB, USB, CW, CW-N, AM, AM-N or FM)";
  return {};
}

std::string setStopAt(ScanCommand& c, std::string_view v) {
  c.stopAt = parseWhole(v, 0, 255);
  if (!c.stopAt) return "--stop-at must be a meter reading from 0 to 255, not \"" + std::string(v) + "\"";
  return {};
}

std::string setSkip(ScanCommand& c, std::string_view v) {
  const std::optional<std::set<int>> channels = parseChannelList(v);
  if (!channels) return "--skip must list channels 1 to 52 such as 3,5-7,51, not \"" + std::string(v) + "\"";
  // Channels are added to those already there, so --skip 3 --skip 5-7 passes over 3, 5, 6 and 7.
  // For the other options a repeated one replaces the earlier value.
  c.skip.insert(channels->begin(), channels->end());
  return {};
}

std::string setPath(std::string& target, std::string_view name, std::string_view v) {
  target = v;
  return v.empty() ? std::string(name) + " needs a file" : std::string();
}

std::string setPlot(ScanCommand& c, std::string_view v) {
  // The empty name is caught first, so that it gets the "needs a file" text and not the one about
  // the .svg ending.
  if (std::string problem = setPath(c.plotPath, "--plot", v); !problem.empty()) return problem;
  return plotNameProblem(v);
}

constexpr std::array<OptionRow, 7> kOptions{{
    {.name = "--dwell", .only = ScanCommand::Form::None, .set = setDwell},
    {.name = "--mode", .only = ScanCommand::Form::Sweep, .set = setMode},
    {.name = "--stop-at", .only = ScanCommand::Form::None, .set = setStopAt},
    {.name = "--skip", .only = ScanCommand::Form::Memory, .set = setSkip},
    {.name = "--output",
     .only = ScanCommand::Form::None,
     .set = [](ScanCommand& c, std::string_view v) { return setPath(c.outputPath, "--output", v); }},
    {.name = "--plot", .only = ScanCommand::Form::None, .set = setPlot},
    {.name = "--names",
     .only = ScanCommand::Form::Memory,
     .set = [](ScanCommand& c, std::string_view v) { return setPath(c.namesPath, "--names", v); }},
}};

// Starts from a fresh command, so nothing parsed so far leaks out and form is None. A caller
// therefore has to look at error before it takes None to mean that the words belong to another
// form.
ScanCommand complaint(std::string text) {
  ScanCommand command;
  command.error = std::move(text);
  return command;
}

// FROM, TO and STEP, checked together.
std::string setRange(ScanCommand& c, std::span<const std::string_view> values) {
  const std::optional<std::uint32_t> from = parseKilohertz(values[0]);
  const std::optional<std::uint32_t> to = parseKilohertz(values[1]);
  const std::optional<std::uint32_t> step = parseKilohertz(values[2]);
  for (const auto& [value, text] : {std::pair{from, values[0]}, std::pair{to, values[1]}})
    if (!value || !isTunable(*value))
      return "--scan: " + std::string(text) + " is not a frequency from 50 to 30000 kHz (up to two decimals)";
  if (!step || *step == 0)
    return "--scan: the step must be more than 0 kHz (up to two decimals), not \"" + std::string(values[2]) + "\"";
  // Both values can be dereferenced here because the loop above has returned for a missing one.
  if (*to < *from) return "--scan: TO (" + std::string(values[1]) + ") is below FROM (" + std::string(values[0]) + ")";
  c.from = *from;
  c.to = *to;
  c.step = *step;
  // The count is taken from the command itself, so the three fields have to be stored first. A
  // sweep from 50 to 30000 kHz in steps of 0.01 would be 2995001 points and is refused.
  if (sweepPointCount(c) > kMostSweepPoints)
    return "--scan: " + std::to_string(sweepPointCount(c)) + " points, more than the 100000 a sweep may have";
  return {};
}

}  // namespace

// The match is exact and case counts: "USB" is found, "usb" is not.
std::optional<ModeSetting> scanModeFromName(std::string_view name) {
  for (const ModeName& m : kModeNames)
    if (m.name == name) return m.setting;
  return std::nullopt;
}

std::string scanModeName(ModeSetting setting) {
  for (const ModeName& m : kModeNames)
    if (m.setting == setting) return std::string(m.name);
  return std::string(modeName(setting.mode));  // a narrow filter the mode has not: as the receiver plays it
}

// Takes one item up to each comma and reads it as a channel or a range. For "3,5-7,51" the set
// becomes 3, 5, 6, 7 and 51; repeated or overlapping items do no harm, as it is a set.
std::optional<std::set<int>> parseChannelList(std::string_view text) {
  std::set<int> channels;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const std::size_t dash = item.find('-');
    const std::optional<int> first = parseWhole(item.substr(0, dash), 1, kChannelCount);
    const std::optional<int> last =
        dash == std::string_view::npos ? first : parseWhole(item.substr(dash + 1), 1, kChannelCount);
    // One bad item refuses the whole list. That covers a backward range such as 7-5, an open one
    // such as "5-", and an empty item, so a trailing comma or an empty text fails too.
    if (!first || !last || *last < *first) return std::nullopt;
    for (int channel = *first; channel <= *last; ++channel) channels.insert(channel);
    if (comma == std::string_view::npos) return channels;
    text.remove_prefix(comma + 1);
  }
}

std::string plotNameProblem(std::string_view name) {
  // There has to be something before the ending, so ".svg" alone is refused. Only all lower or all
  // upper case endings pass.
  if (name.size() > 4 && (name.ends_with(".svg") || name.ends_with(".SVG"))) return {};
  return "--plot " + std::string(name) + ": the picture is SVG: give a name ending in .svg";
}

std::size_t sweepPointCount(const ScanCommand& command) {
  // A zero step would divide by zero, and TO below FROM would wrap round in unsigned arithmetic.
  if (command.step == 0 || command.to < command.from) return 0;
  // FROM itself is the extra one. 5900 to 6200 kHz by 5 is 30000 / 500 + 1 = 61 points; if the
  // step does not fit evenly, the last point lies below TO: 5900 to 5912 by 5 ends at 5910.
  return (command.to - command.from) / command.step + 1;
}

// The index counts from 0 and has to be below sweepPointCount, otherwise the result lies beyond
// TO.
std::uint32_t sweepFrequency(const ScanCommand& command, std::size_t index) {
  return command.from + static_cast<std::uint32_t>(index) * command.step;
}

ScanCommand parseScanCommand(std::span<const std::string_view> words) {
  const auto isForm = [](std::string_view word) { return word == kSweep || word == kMemory; };
  if (std::none_of(words.begin(), words.end(), isForm)) return {};
  ScanCommand command;
  // Options may stand before the form they belong to, so they are kept in the order given and
  // applied after the loop.
  std::vector<std::pair<const OptionRow*, std::string_view>> given;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (isForm(word)) {
      if (command.form != ScanCommand::Form::None) return complaint("one of --scan and --scan-memory at a time");
      command.form = word == kSweep ? ScanCommand::Form::Sweep : ScanCommand::Form::Memory;
      if (command.form == ScanCommand::Form::Memory) continue;
      // The three words after --scan are taken as they stand, so an option between them is refused
      // as a bad number.
      if (words.size() - i - 1 < 3) return complaint("--scan needs FROM TO STEP in kHz");
      if (const std::string problem = setRange(command, words.subspan(i + 1, 3)); !problem.empty())
        return complaint(problem);
      // The loop's own increment then moves past the last of the three: with --scan at 0, the next
      // word looked at is 4.
      i += 3;
      continue;
    }
    const auto row =
        std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionRow& o) { return o.name == optionName(word); });
    if (row == kOptions.end()) return complaint("unexpected argument " + std::string(word) + " (try --help)");
    const std::optional<std::string_view> value = optionValue(words, i);
    if (!value) return complaint(std::string(row->name) + " needs a value");
    given.emplace_back(&*row, *value);
  }
  for (const auto& [row, value] : given) {
    // An option of the other form is refused before its value is read, for instance "--skip goes
    // with --scan-memory".
    if (row->only != ScanCommand::Form::None && row->only != command.form)
      return complaint(std::string(row->name) + " goes with " +
                       std::string(row->only == ScanCommand::Form::Sweep ? kSweep : kMemory));
    if (const std::string problem = row->set(command, value); !problem.empty()) return complaint(problem);
  }
  return command;
}

}  // namespace frgcat
