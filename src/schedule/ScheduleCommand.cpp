// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/ScheduleCommand.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>
#include <vector>

#include "core/OptionWords.h"
#include "schedule/ScheduleSettings.h"

namespace frgcat {

// Reads the words of the two schedule forms into one command, or into a one-line complaint. The
// parser first walks the words, noting the form and collecting each option with its value, then
// checks each option against the form and runs its setter from a table, and last checks the
// options that depend on one another. The setters answer with an empty string for success and a
// message otherwise, and the first message ends the parse. The moment asked about is worked out
// separately, from a finished command and the current time.
const std::string_view kScheduleUsage =
    "Broadcast schedules (semicolon-separated schedule files, as listeners use;\n"
    "see frgcat(1)):\n"
    "  --schedule FILE, FRGCAT_SCHEDULE\n"
    "                       the schedule (up to 16 MiB; CR LF, UTF-8 or Latin-1)\n"
    "  --season A|B         the season of its summer-only and winter-only rows\n"
    "                       (default: from the file's name, sked-A26.csv, else\n"
    "                       the date's)\n"
    "  --tolerance KHZ      how far from a row's frequency it is still heard, 0 to\n"
    "                       50 (default 2.5 in AM and FM, 0.5 in other modes)\n"
    "  --on-air [KHZ]       what is on the air at KHZ (+-2.5 kHz), or everything:\n"
    "                       frequency_khz,start,end,days,station,language,target,\n"
    "                       remarks; opens no port\n"
    "  --plan-memory        a channel file --load-memory takes, a channel a\n"
    "                       frequency on the air, named from its stations, in AM\n"
    "                       unless the remarks say USB, LSB, CW, FM or AM-N; by\n"
    "                       frequency, or strongest first with --heard\n"
    "  --at HHMM            with --on-air or --plan-memory: at this UTC time today\n"
    "                       (default now)\n"
    "  --date YYYY-MM-DD    with --on-air or --plan-memory: on this UTC date\n"
    "  --from KHZ --to KHZ  with --plan-memory: only frequencies in the range\n"
    "  --language L         with --plan-memory: only broadcasts in language L (E)\n"
    "  --target T           with --plan-memory: only broadcasts to target T (Eu)\n"
    "  --heard SCAN.csv     with --plan-memory: only frequencies the scan read at\n"
    "                       --level N (0 to 255; default 0) or above\n"
    "  --first C            with --plan-memory: the first channel filled (1 to 52;\n"
    "                       default 1); those that find none are counted on stderr\n"
    "  --output FILE        with --plan-memory: the channel file (default stdout)\n"
    "  With --schedule, the scans add station,language,target to every row and\n"
    "  name the stations at the plot's peaks; the screen, with --follow, shows\n"
    "  the station on the air at the followed frequency on row 24.\n"
    "\n";

namespace {

constexpr std::string_view kOnAir = "--on-air";
constexpr std::string_view kPlan = "--plan-memory";
constexpr int kChannels = 52;

// The number must fill the whole text: from_chars stops at the first character that is no digit,
// so "12x" yields 12 and is refused only by the comparison with the end.
std::optional<int> whole(std::string_view text, int lowest, int highest) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value < lowest || value > highest)
    return std::nullopt;
  return value;
}

std::string quoted(std::string_view v) { return "\"" + std::string(v) + "\""; }

// The length is checked before the halves are cut, so "930" is refused rather than read as 93 and
// 0. "1830" gives 18 * 60 + 30 = 1110.
std::string setAt(ScheduleCommand& c, std::string_view v) {
  const std::optional<int> hours = v.size() == 4 ? whole(v.substr(0, 2), 0, 23) : std::nullopt;
  const std::optional<int> minutes = v.size() == 4 ? whole(v.substr(2), 0, 59) : std::nullopt;
  if (!hours || !minutes) return "--at must be a UTC time HHMM from 0000 to 2359, not " + quoted(v);
  c.atMinute = *hours * 60 + *minutes;
  return {};
}

// Each part is read only when the one before it held, so a set day means that year and month are
// set too. The ranges alone would let 31 February through; utcMomentOn refuses it, and askedMoment
// relies on that when it dereferences the same call's result.
std::string setDate(ScheduleCommand& c, std::string_view v) {
  const std::optional<int> year =
      v.size() == 10 && v[4] == '-' && v[7] == '-' ? whole(v.substr(0, 4), 1970, 9999) : std::nullopt;
  const std::optional<int> month = year ? whole(v.substr(5, 2), 1, 12) : std::nullopt;
  const std::optional<int> day = month ? whole(v.substr(8, 2), 1, 31) : std::nullopt;
  if (!day || !utcMomentOn(*year, *month, *day, 0)) return "--date must be a date YYYY-MM-DD, not " + quoted(v);
  c.date = ScheduleCommand::Date{*year, *month, *day};
  return {};
}

// The bounds are in 10 Hz units: 5,000 is 50 kHz and 3,000,000 is 30000 kHz. A refused number can
// stay behind in target, which does no harm because the parser then returns a fresh command
// holding only the message.
std::string setFrequency(std::optional<std::uint32_t>& target, std::string_view name, std::string_view v) {
  target = parseKhz(v);
  if (!target || *target < 5'000 || *target > 3'000'000)
    return std::string(name) + " must be a frequency from 50 to 30000 kHz (up to two decimals), not " + quoted(v);
  return {};
}

std::string setText(std::string& target, std::string_view name, std::string_view v) {
  target = v;
  return v.empty() ? std::string(name) + " needs a value" : std::string();
}

std::string setLevel(ScheduleCommand& c, std::string_view v) {
  const std::optional<int> level = whole(v, 0, 255);
  if (!level) return "--level must be a meter reading from 0 to 255, not " + quoted(v);
  c.level = *level;
  return {};
}

std::string setFirst(ScheduleCommand& c, std::string_view v) {
  const std::optional<int> first = whole(v, 1, kChannels);
  if (!first) return "--first must be a channel from 1 to 52, not " + quoted(v);
  c.first = *first;
  return {};
}

using Setter = std::string (*)(ScheduleCommand&, std::string_view);
// One option: its name, the form it belongs to and the function that stores its value. A new
// option needs a row here and a larger array size, not a new branch in the parser.
struct OptionRow {
  std::string_view name;
  ScheduleCommand::Form only;  // None: both forms
  Setter set;
};

constexpr std::array<OptionRow, 10> kOptions{{
    {.name = "--at", .only = ScheduleCommand::Form::None, .set = setAt},
    {.name = "--date", .only = ScheduleCommand::Form::None, .set = setDate},
    {.name = "--from",
     .only = ScheduleCommand::Form::Plan,
     .set = [](ScheduleCommand& c, std::string_view v) { return setFrequency(c.from, "--from", v); }},
    {.name = "--to",
     .only = ScheduleCommand::Form::Plan,
     .set = [](ScheduleCommand& c, std::string_view v) { return setFrequency(c.to, "--to", v); }},
    {.name = "--language",
     .only = ScheduleCommand::Form::Plan,
     .set = [](ScheduleCommand& c, std::string_view v) { return setText(c.language, "--language", v); }},
    {.name = "--target",
     .only = ScheduleCommand::Form::Plan,
     .set = [](ScheduleCommand& c, std::string_view v) { return setText(c.target, "--target", v); }},
    {.name = "--heard",
     .only = ScheduleCommand::Form::Plan,
     .set = [](ScheduleCommand& c, std::string_view v) { return setText(c.heardPath, "--heard", v); }},
    {.name = "--level", .only = ScheduleCommand::Form::Plan, .set = setLevel},
    {.name = "--first", .only = ScheduleCommand::Form::Plan, .set = setFirst},
    {.name = "--output",
     .only = ScheduleCommand::Form::Plan,
     .set = [](ScheduleCommand& c, std::string_view v) { return setText(c.outputPath, "--output", v); }},
}};

// Starts from a new command, so a failed parse has Form::None and default values beside its error.
// Callers must look at error before they take Form::None to mean that no form was asked for.
ScheduleCommand complaint(std::string text) {
  ScheduleCommand command;
  command.error = std::move(text);
  return command;
}

std::string_view formName(ScheduleCommand::Form form) { return form == ScheduleCommand::Form::OnAir ? kOnAir : kPlan; }

// Checks that need every option in hand.
std::string checkTogether(const ScheduleCommand& c, bool levelGiven) {
  if (c.from.has_value() != c.to.has_value()) return "--from and --to go together";
  // Equal bounds pass, and give a range of a single frequency.
  if (c.from && *c.to < *c.from) return "--to (" + formatKhz(*c.to) + ") is below --from (" + formatKhz(*c.from) + ")";
  // The flag is passed in because a level of 0 in the command looks the same whether it was given
  // or is the default.
  if (levelGiven && c.heardPath.empty()) return "--level goes with --heard";
  return {};
}

}  // namespace

ScheduleCommand parseScheduleCommand(std::span<const std::string_view> words) {
  const auto isForm = [](std::string_view word) { return word == kOnAir || word == kPlan; };
  // Without a form word nothing is examined, so options meant for other commands raise no
  // complaint here.
  if (std::none_of(words.begin(), words.end(), isForm)) return {};
  ScheduleCommand command;
  std::vector<std::pair<const OptionRow*, std::string_view>> given;
  bool levelGiven = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (isForm(word)) {
      // This also catches the same form given twice.
      if (command.form != ScheduleCommand::Form::None) return complaint("one of --on-air and --plan-memory at a time");
      command.form = word == kOnAir ? ScheduleCommand::Form::OnAir : ScheduleCommand::Form::Plan;
      // The frequency is optional, so the next word is taken only if it does not start with a
      // dash: in "--on-air --at 1800" the --at stays an option. Any other word is taken as the
      // frequency and refused if it is none.
      if (command.form == ScheduleCommand::Form::OnAir && i + 1 < words.size() && !words[i + 1].starts_with("-")) {
        if (const std::string problem = setFrequency(command.frequency, "--on-air", words[++i]); !problem.empty())
          return complaint(problem);
      }
      continue;
    }
    const std::string_view name = optionName(word);
    const auto row = std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionRow& o) { return o.name == name; });
    if (row == kOptions.end()) return complaint("unexpected argument " + std::string(word) + " (try --help)");
    const std::optional<std::string_view> value = optionValue(words, i);
    if (!value) return complaint(std::string(row->name) + " needs a value");
    // Options are kept until all words are read because the form may come after them, as in
    // "--first 5 --plan-memory". The row pointers stay valid since the table is a constant.
    given.emplace_back(&*row, *value);
    levelGiven = levelGiven || row->name == "--level";
  }
  for (const auto& [row, value] : given) {
    if (row->only != ScheduleCommand::Form::None && row->only != command.form)
      return complaint(std::string(row->name) + " goes with " + std::string(formName(row->only)));
    // Setters run in the order of the words, so when an option is repeated the last value stands,
    // though each one must be valid.
    if (const std::string problem = row->set(command, value); !problem.empty()) return complaint(problem);
  }
  if (const std::string problem = checkTogether(command, levelGiven); !problem.empty()) return complaint(problem);
  return command;
}

// Each half falls back on its own: --at without --date means that time today, and --date without
// --at means the present minute on that date. The moment is rebuilt through utcMomentOn so that
// its weekday fits the date. The results are dereferenced unchecked, so a command filled in by
// other code than the parser must hold a real date and a minute from 0 to 1439.
UtcMoment askedMoment(const ScheduleCommand& command, std::int64_t nowSeconds) {
  UtcMoment moment = utcMomentAt(nowSeconds);
  const int minute = command.atMinute.value_or(moment.minute);
  if (command.date) return *utcMomentOn(command.date->year, command.date->month, command.date->day, minute);
  return *utcMomentOn(moment.year, moment.month, moment.day, minute);
}

}  // namespace frgcat
