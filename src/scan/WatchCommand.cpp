// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/WatchCommand.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "core/OptionWords.h"
#include "memory/ChannelFile.h"
#include "scan/ScanCommand.h"

namespace frgcat {

// Turns the command's words into a WatchCommand, or into one that holds just an error. The words
// are walked once to find the form and pair each option with its value; the options are checked
// and applied in a second loop, when the form is known, so --mode may stand before --watch. A
// setter returns an empty string when the value is good, and the first complaint ends the parse.
const std::string_view kWatchUsage =
    "The watch, without a screen (a row a visit, kept through a crash; see\n"
    "frgcat(1)):\n"
    "  --watch F1,F2,...    visit each frequency (kHz) once a round and log\n"
    "                       utc,frequency_khz,meter,strength_db (and station with\n"
    "                       --schedule); --mode MODE as with --scan\n"
    "  --watch-memory       visit each stored channel once a round (--skip LIST)\n"
    "  --every S            a round every S seconds on the wall clock (1 to 86400):\n"
    "                       60 is at :00 of each minute\n"
    "  --for DURATION       stop after 90, 90s, 15m or 8h (default: until stopped)\n"
    "  --output FILE.csv    the log: each row one write, then fdatasync; the same\n"
    "                       file again goes on under its header\n"
    "  --plot FILE.svg      the meter against time, at the end and on SIGUSR1\n"
    "  --dwell MS as with the scans. SIGHUP opens the log again (logrotate);\n"
    "  SIGTERM, SIGINT and every other stop signal end the watch, put the\n"
    "  receiver back as the scans do and exit 128 + the signal. A receiver\n"
    "  that stops answering is a gap in the log.\n"
    "\n";

namespace {

constexpr std::string_view kFrequencies = "--watch";
constexpr std::string_view kMemory = "--watch-memory";

std::string quoted(std::string_view v) { return "\"" + std::string(v) + "\""; }

// The number must take up the whole text: "12x" stops at the x and is refused, as are an empty
// text, a negative number and one too large for 64 bits.
std::optional<std::int64_t> whole(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// Takes the list apart at its commas, keeping order and repeats: "5000,10000,5000" gives three
// visits a round. The last item is the one with no comma after it, where substr() with npos takes
// all that is left.
std::string setFrequencies(WatchCommand& c, std::string_view v) {
  while (true) {
    const std::size_t comma = v.find(',');
    const std::string_view item = v.substr(0, comma);
    const std::optional<std::uint32_t> frequency = parseKilohertz(item);
    if (!frequency || !isTunable(*frequency))
      return "--watch: " + quoted(item) + " is not a frequency from 50 to 30000 kHz (up to two decimals)";
    c.frequencies.push_back(*frequency);
    // Tested after the item is added, so 100 frequencies pass and the 101st is refused.
    if (c.frequencies.size() > kMostWatchFrequencies) return "--watch: more than 100 frequencies";
    if (comma == std::string_view::npos) return {};
    v.remove_prefix(comma + 1);
  }
}

std::string setEvery(WatchCommand& c, std::string_view v) {
  const std::optional<std::int64_t> seconds = whole(v);
  // The range is checked in 64 bits before the cast to int. Refusing 0 also lets
  // parseWatchCommand() read everySeconds == 0 as "not given".
  if (!seconds || *seconds < 1 || *seconds > kLongestRoundSeconds)
    return "--every must be whole seconds from 1 to 86400, not " + quoted(v);
  c.everySeconds = static_cast<int>(*seconds);
  return {};
}

std::string setFor(WatchCommand& c, std::string_view v) {
  c.forSeconds = parseDuration(v);
  if (!c.forSeconds) return "--for must be a duration such as 90, 90s, 15m or 8h (up to 366 days), not " + quoted(v);
  return {};
}

std::string setDwell(WatchCommand& c, std::string_view v) {
  const std::optional<std::int64_t> ms = whole(v);
  // A dwell of 0 is allowed; whole() has already turned away negative numbers.
  if (!ms || *ms > kLongestDwellMs) return "--dwell must be whole milliseconds from 0 to 2000, not " + quoted(v);
  c.dwellMs = static_cast<int>(*ms);
  return {};
}

std::string setMode(WatchCommand& c, std::string_view v) {
  c.mode = scanModeFromName(v);
  if (!c.mode) return "unknown mode " + quoted(v) + " (LSB, USB, CW, CW-N, AM, AM-N or FM)";
  return {};
}

std::string setSkip(WatchCommand& c, std::string_view v) {
  const std::optional<std::set<int>> channels = parseChannelList(v);
  if (!channels) return "--skip must list channels 1 to 52 such as 3,5-7,51, not " + quoted(v);
  // Adds to the set, so a repeated --skip adds up: 3 and then 5-7 skips 3, 5, 6 and 7. The other
  // options keep the value given last.
  c.skip.insert(channels->begin(), channels->end());
  return {};
}

// The name serves the complaint only. A lone "-" is refused, not taken as a file of that name.
std::string setFile(std::string& target, std::string_view name, std::string_view v) {
  if (v.empty() || v == "-") return std::string(name) + " must name a file";
  target = v;
  return {};
}

using Setter = std::string (*)(WatchCommand&, std::string_view);
// One option that takes a value. The setter is a plain function pointer, so a lambda in the table
// must not capture anything.
struct OptionRow {
  std::string_view name;
  WatchCommand::Form only;  // None: both
  Setter set;
};

// The size must be kept in step with the rows: a row too many does not compile, and a row too few
// leaves an entry with an empty name and a null setter.
constexpr std::array<OptionRow, 7> kOptions{{
    {.name = "--every", .only = WatchCommand::Form::None, .set = setEvery},
    {.name = "--for", .only = WatchCommand::Form::None, .set = setFor},
    {.name = "--dwell", .only = WatchCommand::Form::None, .set = setDwell},
    {.name = "--mode", .only = WatchCommand::Form::Frequencies, .set = setMode},
    {.name = "--skip", .only = WatchCommand::Form::Memory, .set = setSkip},
    {.name = "--output",
     .only = WatchCommand::Form::None,
     .set = [](WatchCommand& c, std::string_view v) { return setFile(c.outputPath, "--output", v); }},
    {.name = "--plot",
     .only = WatchCommand::Form::None,
     .set =
         [](WatchCommand& c, std::string_view v) {
           // plotPath is already set when plotNameProblem() judges the name, which does no harm,
           // as a complaint replaces the whole command.
           if (std::string problem = setFile(c.plotPath, "--plot", v); !problem.empty()) return problem;
           return plotNameProblem(v);
         }},
}};

// Starts from a fresh command, so its form is None whatever was parsed before. A caller must
// therefore look at error before it takes None to mean that no watch was asked for.
WatchCommand complaint(std::string text) {
  WatchCommand command;
  command.error = std::move(text);
  return command;
}

}  // namespace

// The last letter picks the unit and is cut off before the number is read: "15m" is 15 times 60,
// so 900. A lone "m" leaves an empty text, which whole() refuses.
std::optional<std::int64_t> parseDuration(std::string_view text) {
  std::int64_t unit = 1;
  if (!text.empty() && (text.back() == 's' || text.back() == 'm' || text.back() == 'h')) {
    unit = text.back() == 's' ? 1 : text.back() == 'm' ? 60 : 3600;
    text.remove_suffix(1);
  }
  const std::optional<std::int64_t> count = whole(text);
  // Dividing the limit avoids a product that could overflow. In hours the limit is 31622400 / 3600
  // = 8784, so 8784h passes and 8785h does not.
  if (!count || *count == 0 || *count > kLongestWatchSeconds / unit) return std::nullopt;
  return *count * unit;
}

WatchCommand parseWatchCommand(std::span<const std::string_view> words) {
  // --watch takes a value and is matched by its option name; --watch-memory must be the whole
  // word.
  const auto isForm = [](std::string_view word) { return optionName(word) == kFrequencies || word == kMemory; };
  if (std::none_of(words.begin(), words.end(), isForm)) return {};
  WatchCommand command;
  // Holds pointers into kOptions, which lives as long as the program, and views of the caller's
  // words, which must outlive this call.
  std::vector<std::pair<const OptionRow*, std::string_view>> given;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    const std::string_view name = optionName(word);
    if (isForm(word)) {
      if (command.form != WatchCommand::Form::None) return complaint("one of --watch and --watch-memory at a time");
      command.form = name == kMemory ? WatchCommand::Form::Memory : WatchCommand::Form::Frequencies;
      if (command.form == WatchCommand::Form::Memory) continue;
      const std::optional<std::string_view> list = optionValue(words, i);
      if (!list) return complaint("--watch needs frequencies in kHz, as 5000,10000,15000");
      if (const std::string problem = setFrequencies(command, *list); !problem.empty()) return complaint(problem);
      continue;
    }
    const auto row = std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionRow& o) { return o.name == name; });
    if (row == kOptions.end()) return complaint("unexpected argument " + std::string(word) + " (try --help)");
    const std::optional<std::string_view> value = optionValue(words, i);
    if (!value) return complaint(std::string(row->name) + " needs a value");
    given.emplace_back(&*row, *value);
  }
  for (const auto& [row, value] : given) {
    // The form is checked before the value, so --skip beside --watch is refused for its place even
    // when its list is bad too.
    if (row->only != WatchCommand::Form::None && row->only != command.form)
      return complaint(std::string(row->name) + " goes with " +
                       std::string(row->only == WatchCommand::Form::Frequencies ? kFrequencies : kMemory));
    if (const std::string problem = row->set(command, value); !problem.empty()) return complaint(problem);
  }
  // Both tests rely on the setters, which never accept 0 seconds or an empty path: such a value
  // here means the option was not given.
  if (command.everySeconds == 0) return complaint("the watch needs --every S, the seconds from one round to the next");
  if (command.outputPath.empty()) return complaint("the watch needs --output FILE.csv");
  return command;
}

}  // namespace frgcat
