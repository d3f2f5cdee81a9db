// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimOptions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "core/LogText.h"
#include "sim/Kilohertz.h"
#include "sim/model/ReceiverState.h"

namespace frgcat::sim {

namespace {

// Turns the command-line words into options or one error message. A table gives each option that
// shapes a run its name, whether it takes a value, the function that stores it and the words for a
// refusal. The parser splits a word into name and value, finds the row and calls its setter.
// Parsing stops at the first bad word, and the options set before it are dropped with the
// unfinished result. Input files are only named here, not opened.
std::optional<std::uint64_t> parseCount(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Sets target from a whole number of at most limit; false for anything else,
// the target then unchanged.
template <typename Number>
bool setCount(Number& target, std::string_view text, std::uint64_t limit) {
  // The limit must fit the target's type, or the cast below would cut the number. It is checked
  // while the value is still 64 bits wide; a minus sign, blanks or trailing text already fail in
  // parseCount.
  const std::optional<std::uint64_t> count = parseCount(text);
  if (!count || *count > limit) return false;
  target = static_cast<Number>(*count);
  return true;
}

// Sets one option from its value; false when the value does not fit.
using Setter = bool (*)(SimOptions&, std::string_view);

// For an option without a value the parser calls set with an empty text. Rows that leave out
// values take a path or, like --silent, cannot be refused.
struct OptionRow {
  std::string_view name;
  bool takesValue;
  Setter set;
  std::string_view values = "a path";  // what the option takes, for the message that refuses a value
};

// An empty value, as in "--log=", is refused, because an empty path in the options means the
// feature is off. The target is written before the check; the parser drops the options on a
// refusal.
bool setPath(std::string& target, std::string_view value) {
  target = value;
  return !value.empty();
}

// The size must match the number of rows: a spare element would have an empty name and a null
// setter, and an empty word would match it. The lambdas capture nothing, which lets them be stored
// as plain function pointers in a constant table.
constexpr std::array<OptionRow, 19> kOptions{{
    {"--frequency", true,
     [](SimOptions& o, std::string_view v) {
       // The units are 10 Hz, so "--frequency 7050.5" stores 705050.
       auto f = parseKilohertz(v);
       if (f) o.startFrequency = *f;
       return f.has_value();
     },
     "kHz from 50 to 30000, up to two decimals"},
    {"--log", true, [](SimOptions& o, std::string_view v) { return setPath(o.logPath, v); }},
    {"--state", true, [](SimOptions& o, std::string_view v) { return setPath(o.statePath, v); }},
    {"--link", true, [](SimOptions& o, std::string_view v) { return setPath(o.linkPath, v); }},
    {"--device", true, [](SimOptions& o, std::string_view v) { return setPath(o.devicePath, v); }},
    {"--log-clock", true,
     [](SimOptions& o, std::string_view v) {
       // Any word but monotonic stores false; the return then tells start from a word that is
       // refused.
       o.logMonotonic = v == "monotonic";
       return v == "monotonic" || v == "start";
     },
     "start or monotonic"},
    {"--silent", false, [](SimOptions& o, std::string_view) { return o.silent = true; }},
    {"--fast", false, [](SimOptions& o, std::string_view) { return o.fast = true; }},
    {"--short", true,
     [](SimOptions& o, std::string_view v) {
       // Zero is accepted and differs from leaving the option out: the optional then holds 0 and
       // the block is sent with no bytes.
       return setCount(o.shortCount, v, std::numeric_limits<std::size_t>::max());
     },
     "a count of bytes"},
    {"--hangup-after", true,
     [](SimOptions& o, std::string_view v) { return setCount(o.hangupAfter, v, 1'000'000'000); }, "0 to 1000000000"},
    {"--hangup-mid-block", true,
     [](SimOptions& o, std::string_view v) { return setCount(o.hangupMidBlock, v, 1'000'000); }, "0 to 1000000"},
    {"--garbage-after-status", true,
     [](SimOptions& o, std::string_view v) { return setCount(o.garbageAfterStatus, v, 1'000'000); }, "0 to 1000000"},
    {"--block-frequency", true,
     [](SimOptions& o, std::string_view v) { return setCount(o.blockFrequency, v, 0xFFFFFF); }, "0 to 16777215"},
    {"--meter", true,
     [](SimOptions& o, std::string_view v) {
       auto m = parseMeterValue(v);
       if (m) o.meter = *m;
       return m.has_value();
     },
     "0 to 255 or 0x00 to 0xFF"},
    {"--memory", true, [](SimOptions& o, std::string_view v) { return setPath(o.memoryPath, v); }},
    {"--dial-script", true, [](SimOptions& o, std::string_view v) { return setPath(o.dialScriptPath, v); }},
    {"--control", true, [](SimOptions& o, std::string_view v) { return setPath(o.controlPath, v); }},
    {"--signals", true, [](SimOptions& o, std::string_view v) { return setPath(o.signalsPath, v); }},
    {"--audio", true, [](SimOptions& o, std::string_view v) { return setPath(o.audioPath, v); }},
}};

CommandLine failure(std::string message) {
  CommandLine result;
  result.action = CommandLine::Action::Error;
  result.error = std::move(message);
  return result;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> words) {
  CommandLine result;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    // Help and version win at once over whatever follows, but a bad word in front of them is
    // reported first. Taken as a value, as in "--log --help", they are not seen here.
    if (word == "--help" || word == "-h") return CommandLine{CommandLine::Action::Help, {}, {}};
    if (word == "--version") return CommandLine{CommandLine::Action::Version, {}, {}};
    const auto equals = word.find('=');
    // With no equals sign the name is the whole word. Only the first sign splits, so "--log=a=b"
    // gives the path a=b.
    const std::string_view name = word.substr(0, equals);
    const auto* known =
        std::find_if(kOptions.begin(), kOptions.end(), [name](const OptionRow& o) { return o.name == name; });
    if (known == kOptions.end()) return failure("unknown option " + quotedValue(word));
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (!known->takesValue) return failure(std::string(name) + " takes no value");
      value = word.substr(equals + 1);
    } else if (known->takesValue) {
      if (i + 1 == words.size()) return failure(std::string(name) + " needs a value");
      // The next word is taken whatever it looks like: "--log --fast" logs to a file named --fast.
      // Stepping i here keeps the loop from reading the value as an option.
      value = words[++i];
    }
    // Setters overwrite, so an option given twice keeps its last value.
    if (!known->set(result.options, value))
      return failure(std::string(name) + " " + quotedValue(value) + ": not " + std::string(known->values));
  }
  return result;
}

// Not built from kOptions: an option added to the table shows up here only if a line is added too,
// and the defaults named must follow those in SimOptions.
std::string usageText() {
  return "usage: frgcat-sim [options]\n"
         "A virtual FRG-100 receiver on a pseudo-terminal; prints \"port /dev/pts/N\".\n"
         "  --device PATH              be the receiver on this serial device instead\n"
         "                             (a UART, a USB adapter, one end of a pty pair),\n"
         "                             set to 4800 8N2 raw; its own settings come back\n"
         "                             at the end\n"
         "  --frequency KHZ            start frequency in kHz (default 14200.00)\n"
         "  --log FILE                 log every frame received and every state change\n"
         "  --log-clock CLOCK          stamp the log in seconds since start (start, the\n"
         "                             default) or on CLOCK_MONOTONIC (monotonic)\n"
         "  --state FILE               rewrite FILE with the state after every change\n"
         "  --link PATH                make PATH a symlink to the port while running\n"
         "  --fast                     send answers at once, not at 4800 bit/s\n"
         "  --silent                   never answer\n"
         "  --short N                  answer only the first N bytes of the status block\n"
         "  --hangup-after N           hang up the line after N frames, then exit\n"
         "  --hangup-mid-block N       hang up the line once N bytes of the status\n"
         "                             block are out, then exit\n"
         "  --garbage-after-status N   send N extra bytes after each status block\n"
         "  --block-frequency N        put N (0 to 16777215, 10 Hz units) in the\n"
         "                             frequency field of every block, whatever the state\n"
         "  --memory FILE              start with the channels of a CSV channel plan\n"
         "  --dial-script FILE         turn the dial and move the meter at set times:\n"
         "                             lines \"SECONDS KHZ\", \"SECONDS meter VALUE\",\n"
         "                             \"SECONDS audio on|off\" and \"SECONDS lock on|off\"\n"
         "  --control FIFO             take such steps, without the time, from a named\n"
         "                             pipe while running (made if not there)\n"
         "  --meter VALUE              the S-meter value, 0 to 255 or 0x00 to 0xFF (default 0)\n"
         "  --signals FILE             stations on the air: lines \"KHZ WIDTH_KHZ LEVEL\";\n"
         "                             tuned inside one, the meter reads its level\n"
         "  --audio FIFO               write the line out to a named pipe at real time:\n"
         "                             48 kHz 16-bit mono, a 1 kHz tone at the meter's\n"
         "                             level over a noise floor (made if not there)\n"
         "  --help, --version\n";
}

}  // namespace frgcat::sim
