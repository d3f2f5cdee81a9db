// SPDX-License-Identifier: GPL-3.0-or-later
// The command table and each command's handler. A new command is one row and,
// when frgcat carries it out, one function.
#include "rigctl/RigctlCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "receiver/SignalStrength.h"
#include "rigctl/FilterChoice.h"
#include "rigctl/RigDescription.h"
#include "rigctl/RigctlSession.h"
#include "station/ReceiverOperations.h"

namespace frgcat {

namespace {

using Arguments = std::span<const std::string>;

// The values go out under the reply labels of the command's row, so a handler lists them in that
// row's order.
RigctlOutcome ok(std::vector<std::string> values = {}) { return {rprt::kOk, std::move(values)}; }
RigctlOutcome refused(int code) { return {code, {}}; }

// The protocol's mode names are the receiver's own: "LSB", "USB", "CW", "AM", "FM".
std::string nameOf(Mode mode) { return std::string(modeName(mode)); }

// The names of the receiver's one VFO register. Selecting it is VFO
// operation, as "VFO" is; "MEM" is memory operation, and "currVFO" leaves
// either as it is.
bool isMainVfo(std::string_view name) { return name == "VFOA" || name == "Main" || name == "currVFO"; }
// Kept apart from misspelt names: setVfo answers these with kNotAvailable and remembers the
// refusal, while an unknown name gets kInvalidParameter.
bool isOtherVfo(std::string_view name) {
  return name == "VFOB" || name == "VFOC" || name == "Sub" || name == "SubA" || name == "SubB" || name == "MainA" ||
         name == "MainB" || name == "TX" || name == "RX";
}

// The text must be a decimal number from its first character to its last. "-1" is taken, which
// setMode needs for its "no change".
std::optional<long> wholeNumber(const std::string& text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // Stopping short of the end refuses "12x"; the error code refuses empty text, a leading "+" or
  // space, and numbers too large for long.
  if (error != std::errc() || at != end) return std::nullopt;
  return value;
}

// Tested on the long itself, before setMem narrows it to int and the backend to one byte;
// otherwise 257 could arrive as channel 1.
bool isChannel(long channel) { return channel >= 1 && channel <= kChannelCount; }

// Widened to 64 bits before the multiplication, so no 32-bit value can wrap: 710000 gives
// "7100000".
std::string hertz(std::uint32_t tens) { return std::to_string(std::uint64_t{tens} * 10); }

// The current channel is read back only in the status block, so this costs a 292-byte exchange
// where session.reading() needs at most the 19-byte one. On a shut LineGate it raises LineWanted.
RigStatus readStatus(RigctlSession& session) { return session.backend.readStatus(); }

// A set is read back: a receiver that ignored it (dial locked, an empty
// channel) is told by what it holds afterwards; one on no channel has nothing
// to go to.
RigctlOutcome sayOutcome(Outcome outcome) {
  // Ignored and NoChannel get different codes, so a client can tell a receiver that did not follow
  // from one with no channel to go to.
  switch (outcome) {
    case Outcome::Done: return ok();
    case Outcome::Ignored: return refused(rprt::kRejected);
    case Outcome::NoChannel: return refused(rprt::kNotAvailable);
  }
  // The switch returns for each named outcome; this covers any other value, and counts it as a
  // failure rather than as done.
  return refused(rprt::kRejected);
}

// Looks at neither the session nor the arguments, so malformed arguments get the same answer as
// good ones and nothing reaches the line.
RigctlOutcome notAvailable(RigctlSession&, Arguments) { return refused(rprt::kNotAvailable); }

// Takes hertz, tunes in the receiver's 10 Hz units, and on success remembers both numbers for this
// client, so that getFreq can give back the figure the client asked for.
RigctlOutcome setFreq(RigctlSession& session, Arguments args) {
  const std::string& text = args[0];
  char* end = nullptr;
  const double hz = std::strtod(text.c_str(), &end);
  // The whole text must be a number: "7.1e6" passes, "7100kHz" does not. strtod also accepts "nan"
  // and "inf", hence isfinite. Empty text gets through here as 0 and is refused by the range test
  // below.
  if (end != text.c_str() + text.size() || !std::isfinite(hz)) return refused(rprt::kInvalidParameter);
  // To the nearest 10 Hz, halves upward: 7100004 becomes 710000 and 7100005 becomes 710001.
  const double tens = std::round(hz / 10.0);
  // Compared after rounding, so 49995 Hz counts as 5000 and is accepted. Compared while still a
  // double, so the cast that follows cannot overflow.
  if (tens < kLowestFrequency || tens > kHighestFrequency) return refused(rprt::kInvalidParameter);
  const auto frequency = static_cast<std::uint32_t>(tens);
  // Forgotten before the attempt: if tune raises or the receiver ignores the set, getFreq must not
  // answer from an earlier one. A LineWanted from a shut gate ends the handler here too, and
  // running it again from the top does no harm.
  session.client.lastSet.reset();
  const Outcome outcome = tune(session.backend, frequency);
  if (outcome != Outcome::Done) return sayOutcome(outcome);
  // Pairs the hertz as asked with the tens as sent: for 7100004 that is 7100004 and 710000.
  session.client.lastSet = RigctlClient::SetFrequency{static_cast<std::uint64_t>(std::llround(hz)), frequency};
  return ok();
}

// Some clients compare what they read with what they set, so the exact hertz are returned as long
// as the receiver still holds the matching 10 Hz step.
RigctlOutcome getFreq(RigctlSession& session, Arguments) {
  const RigReading reading = session.reading();
  const std::optional<RigctlClient::SetFrequency>& set = session.client.lastSet;
  // The comparison is in 10 Hz units. After a set of 7100004 a reading of 710000 gives "7100004";
  // once the dial has moved to 710001 the answer is "7100010".
  if (set && set->tens == reading.frequency) return ok({std::to_string(set->hz)});
  return ok({hertz(reading.frequency)});
}

// Checks both arguments before anything touches the line. A given passband needs no reading first;
// only -1 does.
RigctlOutcome setMode(RigctlSession& session, Arguments args) {
  const std::optional<Mode> mode = modeFromName(args[0]);
  const std::optional<long> passband = wholeNumber(args[1]);
  // Mode names are matched in upper case only, so "usb" is refused here.
  if (!mode || !passband) return refused(rprt::kInvalidParameter);
  std::optional<ModeSetting> setting = settingForPassband(*mode, *passband);
  if (!setting) return refused(rprt::kInvalidParameter);
  // settingForPassband has given the wide filter for -1, and the reading can only change that to
  // narrow.
  if (*passband == kPassbandNoChange) {
    // The filter as it is, where the new mode has it.
    const std::optional<ModeSetting> now = session.reading().setting;
    // From CW narrow, "AM -1" gives AM narrow, while "USB -1" stays wide because USB has no narrow
    // filter. When the mode read back is unknown, now is empty and the wide filter stands.
    if (now && now->filter == Filter::Narrow && hasNarrowFilter(*mode)) setting->filter = Filter::Narrow;
  }
  // Qualified to name the operation in frgcat itself and not this handler, which has the same
  // name.
  return sayOutcome(frgcat::setMode(session.backend, *setting));
}

RigctlOutcome getMode(RigctlSession& session, Arguments) {
  const RigReading reading = session.reading();
  // A mode byte the receiver's table does not know leaves setting empty. There is then no mode or
  // width to report, and the client gets an error instead of an invented one.
  if (!reading.setting) return refused(rprt::kProtocol);
  return ok({nameOf(reading.setting->mode), std::to_string(passbandOf(*reading.setting))});
}

// The order of the tests matters: names of other VFOs first, then the cases that change nothing,
// then unknown names, and only then a reading and perhaps a switch.
RigctlOutcome setVfo(RigctlSession& session, Arguments args) {
  const std::string& name = args[0];
  // Read and cleared in one step, so a refusal excuses only the very next set_vfo. After "VFOB", a
  // first "VFOA" leaves memory operation alone; a second "VFOA" leaves it for the VFO.
  const bool afterRefusal = std::exchange(session.client.otherVfoRefused, false);
  if (isOtherVfo(name)) {
    session.client.otherVfoRefused = true;
    return refused(rprt::kNotAvailable);
  }
  // VFO A selected again after a VFO the receiver does not have: the
  // selection the refusal left as it was, memory operation included.
  if (name == "currVFO" || (isMainVfo(name) && afterRefusal)) return ok();
  const bool toMemory = name == "MEM";
  // "currVFO" has already returned, so isMainVfo stands for VFOA and Main here. "VFO" is not among
  // its names, which is why it is carried out even straight after a refusal.
  if (!toMemory && name != "VFO" && !isMainVfo(name)) return refused(rprt::kInvalidParameter);
  // Already in the operation asked for: nothing is sent, and with a fresh enough reading the line
  // is not used at all.
  if (session.reading().memoryOperation == toMemory) return ok();
  return sayOutcome(toMemory ? selectMemory(session.backend) : selectVfo(session.backend));
}

RigctlOutcome getVfo(RigctlSession& session, Arguments) {
  // VFO operation is always reported as "VFOA", whichever of its names selected it.
  return ok({session.reading().memoryOperation ? "MEM" : "VFOA"});
}

// Receive only: PTT off is the true state.
RigctlOutcome setPtt(RigctlSession&, Arguments args) {
  if (args[0] == "0") return ok();
  // A number such as "1" is a valid request the receiver cannot meet; text such as "on" is no
  // valid argument at all.
  return refused(wholeNumber(args[0]) ? rprt::kNotAvailable : rprt::kInvalidParameter);
}

RigctlOutcome setFunc(RigctlSession& session, Arguments args) {
  // LOCK is the only function there is, and its status must be exactly "0" or "1".
  if (args[0] != "LOCK" || (args[1] != "0" && args[1] != "1")) return refused(rprt::kInvalidParameter);
  // No outcome is looked at here: the ok below says that the operation did not raise, not that the
  // lock was read back.
  setDialLock(session.backend, args[1] == "1");
  return ok();
}

RigctlOutcome getFunc(RigctlSession& session, Arguments args) {
  if (args[0] != "LOCK") return refused(rprt::kInvalidParameter);
  // An age limit is passed because the lock is read back only in the 292-byte status block, the
  // longest of the receiver's answers.
  return ok({dialLocked(session.backend, kDialLockMaxAgeMs) ? "1" : "0"});
}

// The level's name is matched before the meter is asked, so an unknown level costs no exchange.
// RAWSTR is the meter value itself and STRENGTH the same value in dB relative to S9: 120 gives "0"
// and 96 gives "-6".
RigctlOutcome getLevel(RigctlSession& session, Arguments args) {
  if (args[0] == "RAWSTR") return ok({std::to_string(session.meter())});
  if (args[0] == "STRENGTH") return ok({std::to_string(strengthFromMeter(session.meter()))});
  return refused(rprt::kInvalidParameter);
}

RigctlOutcome setMem(RigctlSession& session, Arguments args) {
  const std::optional<long> channel = wholeNumber(args[0]);
  // 1 to 52 pass, the scan edges 51 and 52 included; 0 and 53 are refused before any byte is sent.
  if (!channel || !isChannel(*channel)) return refused(rprt::kInvalidParameter);
  return sayOutcome(recall(session.backend, static_cast<int>(*channel), session.freshMs));
}

RigctlOutcome getMem(RigctlSession& session, Arguments) {
  // Asks the backend for a status read each time, so polling get_mem is much dearer than polling
  // the frequency or mode.
  return ok({std::to_string(readStatus(session).currentChannel)});
}

// Only FROM_VFO is carried out. It names no channel, so storeVfo has to find one, and a receiver
// on none is answered with kNotAvailable through sayOutcome.
RigctlOutcome vfoOp(RigctlSession& session, Arguments args) {
  const std::string& name = args[0];
  if (name == "FROM_VFO") {
    return sayOutcome(storeVfo(session.backend));
  }
  // Memory to VFO and memory clear are not among the receiver's operations frgcat has.
  constexpr std::string_view kOthers[] = {"TO_VFO",  "MCL",       "CPY",  "XCHG",  "UP",   "DOWN",
                                          "BAND_UP", "BAND_DOWN", "LEFT", "RIGHT", "TUNE", "TOGGLE"};
  // Known operations are told apart from misspelt ones: "TO_VFO" gets kNotAvailable, "TOVFO"
  // kInvalidParameter.
  if (std::find(std::begin(kOthers), std::end(kOthers), name) != std::end(kOthers)) return refused(rprt::kNotAvailable);
  return refused(rprt::kInvalidParameter);
}

RigctlOutcome setLockMode(RigctlSession&, Arguments args) {
  // The get_lock_mode row always answers 0, so setting "0" asks for what is already reported;
  // anything else is refused. The dial lock is a separate matter, handled by setFunc.
  return args[0] == "0" ? ok() : refused(rprt::kNotAvailable);
}

RigctlOutcome getVfoInfo(RigctlSession& session, Arguments args) {
  // "VFO", "VFOA", "Main" and "currVFO" all mean the operating record. "MEM" is refused, though
  // during memory operation the record returned is the memory's.
  if (!isMainVfo(args[0]) && args[0] != "VFO") return refused(rprt::kInvalidParameter);
  const RigReading reading = session.reading();
  if (!reading.setting) return refused(rprt::kProtocol);
  // Five values in the order of the row's labels: Freq, Mode, Width, Split, SatMode. The last two
  // are fixed, and the frequency is the one read back, in whole 10 Hz steps.
  return ok({hertz(reading.frequency), nameOf(reading.setting->mode), std::to_string(passbandOf(*reading.setting)), "0",
             "0"});
}

// Split off, with VFOA in the place of the transmit VFO, since the row promises two values.
RigctlOutcome getSplitVfo(RigctlSession&, Arguments) { return ok({"0", "VFOA"}); }
// Answers that need no receiver.
RigctlOutcome zero(RigctlSession&, Arguments) { return ok({"0"}); }
// A constant: get_powerstat answers "1" without asking the receiver, so it does not show that one
// is there.
RigctlOutcome one(RigctlSession&, Arguments) { return ok({"1"}); }
// Copied into a string because the outcome owns its values. The text has many lines, and the row's
// Text form decides how it is framed.
RigctlOutcome dumpState(RigctlSession&, Arguments) { return ok({std::string(rigDumpState())}); }
// The same constant belongs to the state dump's VFO mask, so the two have to change together.
RigctlOutcome vfoList(RigctlSession&, Arguments) { return ok({std::string(kVfoList)}); }
RigctlOutcome dumpCaps(RigctlSession&, Arguments) { return ok({std::string(rigDumpCaps())}); }
// Written out here on its own; kFrg100.name holds the same text.
RigctlOutcome info(RigctlSession&, Arguments) { return ok({"Yaesu FRG-100"}); }
// Only says ok. The connection ends because both quit rows set endsConnection.
RigctlOutcome quit(RigctlSession&, Arguments) { return ok(); }

using enum ReplyForm;

// rigctld's own table, as its clients speak it. Rows with notAvailable are
// what a receiver without a transmitter, split, RIT, tones, levels to set or
// an antenna switch cannot do: their arguments are taken and one RPRT -11
// answers them.
constexpr RigctlCommand kCommands[] = {
    {.shortName = 'F', .longName = "set_freq", .arguments = {"Frequency"}, .handler = setFreq},
    {.shortName = 'f', .longName = "get_freq", .replies = {"Frequency"}, .handler = getFreq},
    {.shortName = 'M', .longName = "set_mode", .arguments = {"Mode", "Passband"}, .handler = setMode},
    {.shortName = 'm', .longName = "get_mode", .replies = {"Mode", "Passband"}, .handler = getMode},
    {.shortName = 'I', .longName = "set_split_freq", .arguments = {"TX Frequency"}, .handler = notAvailable},
    {.shortName = 'i', .longName = "get_split_freq", .replies = {"TX Frequency"}, .handler = notAvailable},
    {.shortName = 'X', .longName = "set_split_mode", .arguments = {"TX Mode", "TX Passband"}, .handler = notAvailable},
    {.shortName = 'x', .longName = "get_split_mode", .replies = {"TX Mode", "TX Passband"}, .handler = notAvailable},
    {.shortName = 'K',
     .longName = "set_split_freq_mode",
     .arguments = {"TX Frequency", "TX Mode", "TX Passband"},
     .handler = notAvailable},
    {.shortName = 'k',
     .longName = "get_split_freq_mode",
     .replies = {"TX Frequency", "TX Mode", "TX Passband"},
     .handler = notAvailable},
    {.shortName = 'S', .longName = "set_split_vfo", .arguments = {"Split", "TX VFO"}, .handler = notAvailable},
    {.shortName = 's', .longName = "get_split_vfo", .replies = {"Split", "TX VFO"}, .handler = getSplitVfo},
    {.shortName = 'N', .longName = "set_ts", .arguments = {"Tuning Step"}, .handler = notAvailable},
    {.shortName = 'n', .longName = "get_ts", .replies = {"Tuning Step"}, .handler = notAvailable},
    {.shortName = 'L', .longName = "set_level", .arguments = {"Level", "Level Value"}, .handler = notAvailable},
    {.shortName = 'l', .longName = "get_level", .arguments = {"Level"}, .replies = {"-"}, .handler = getLevel},
    {.shortName = 'U', .longName = "set_func", .arguments = {"Func", "Func Status"}, .handler = setFunc},
    {.shortName = 'u', .longName = "get_func", .arguments = {"Func"}, .replies = {"-"}, .handler = getFunc},
    {.shortName = 'P', .longName = "set_parm", .arguments = {"Parm", "Parm Value"}, .handler = notAvailable},
    {.shortName = 'p', .longName = "get_parm", .arguments = {"Parm"}, .replies = {"-"}, .handler = notAvailable},
    {.shortName = 'G', .longName = "vfo_op", .arguments = {"Mem/VFO Op"}, .handler = vfoOp},
    {.shortName = 'g', .longName = "scan", .arguments = {"Scan Fct", "Scan Channel"}, .handler = notAvailable},
    {.shortName = 'A', .longName = "set_trn", .arguments = {"Transceive"}, .handler = notAvailable},
    {.shortName = 'a', .longName = "get_trn", .replies = {"Transceive"}, .handler = notAvailable},
    {.shortName = 'R', .longName = "set_rptr_shift", .arguments = {"Rptr Shift"}, .handler = notAvailable},
    {.shortName = 'r', .longName = "get_rptr_shift", .replies = {"Rptr Shift"}, .handler = notAvailable},
    {.shortName = 'O', .longName = "set_rptr_offs", .arguments = {"Rptr Offset"}, .handler = notAvailable},
    {.shortName = 'o', .longName = "get_rptr_offs", .replies = {"Rptr Offset"}, .handler = notAvailable},
    {.shortName = 'C', .longName = "set_ctcss_tone", .arguments = {"CTCSS Tone"}, .handler = notAvailable},
    {.shortName = 'c', .longName = "get_ctcss_tone", .replies = {"CTCSS Tone"}, .handler = notAvailable},
    {.shortName = 'D', .longName = "set_dcs_code", .arguments = {"DCS Code"}, .handler = notAvailable},
    {.shortName = 'd', .longName = "get_dcs_code", .replies = {"DCS Code"}, .handler = notAvailable},
    {.shortName = 0, .longName = "set_ctcss_sql", .arguments = {"CTCSS Sql"}, .handler = notAvailable},
    {.shortName = 0, .longName = "get_ctcss_sql", .replies = {"CTCSS Sql"}, .handler = notAvailable},
    {.shortName = 0, .longName = "set_dcs_sql", .arguments = {"DCS Sql"}, .handler = notAvailable},
    {.shortName = 0, .longName = "get_dcs_sql", .replies = {"DCS Sql"}, .handler = notAvailable},
    {.shortName = 'V', .longName = "set_vfo", .arguments = {"VFO"}, .handler = setVfo},
    {.shortName = 'v', .longName = "get_vfo", .replies = {"VFO"}, .handler = getVfo},
    {.shortName = 'T', .longName = "set_ptt", .arguments = {"PTT"}, .handler = setPtt},
    {.shortName = 't', .longName = "get_ptt", .replies = {"PTT"}, .handler = zero},
    {.shortName = 'E', .longName = "set_mem", .arguments = {"Memory#"}, .handler = setMem},
    {.shortName = 'e', .longName = "get_mem", .replies = {"Memory#"}, .handler = getMem},
    {.shortName = 'H', .longName = "set_channel", .arguments = {"Channel"}, .handler = notAvailable},
    {.shortName = 'h', .longName = "get_channel", .arguments = {"Channel"}, .replies = {"-"}, .handler = notAvailable},
    {.shortName = 'B', .longName = "set_bank", .arguments = {"Bank"}, .handler = notAvailable},
    {.shortName = '_', .longName = "get_info", .replies = {"Info"}, .handler = info},
    {.shortName = 'J', .longName = "set_rit", .arguments = {"RIT"}, .handler = notAvailable},
    {.shortName = 'j', .longName = "get_rit", .replies = {"RIT"}, .handler = notAvailable},
    {.shortName = 'Z', .longName = "set_xit", .arguments = {"XIT"}, .handler = notAvailable},
    {.shortName = 'z', .longName = "get_xit", .replies = {"XIT"}, .handler = notAvailable},
    {.shortName = 'Y', .longName = "set_ant", .arguments = {"Antenna", "Option"}, .handler = notAvailable},
    {.shortName = 'y',
     .longName = "get_ant",
     .arguments = {"AntCurr"},
     .replies = {"Option", "AntTx", "AntRx"},
     .handler = notAvailable},
    {.shortName = 0, .longName = "set_powerstat", .arguments = {"Power Status"}, .handler = notAvailable},
    {.shortName = 0, .longName = "get_powerstat", .replies = {"Power Status"}, .handler = one},
    {.shortName = 0, .longName = "send_dtmf", .arguments = {"Digits"}, .handler = notAvailable},
    {.shortName = 0, .longName = "recv_dtmf", .replies = {"Digits"}, .handler = notAvailable},
    {.shortName = '*', .longName = "reset", .arguments = {"Reset"}, .handler = notAvailable},
    {.shortName = 'w',
     .longName = "send_cmd",
     .arguments = {"Cmd"},
     .replies = {"Reply"},
     .handler = notAvailable,
     .restOfLine = true},
    {.shortName = 'W',
     .longName = "send_cmd_rx",
     .arguments = {"Cmd", "Reply Bytes"},
     .replies = {"Reply"},
     .handler = notAvailable},
    {.shortName = 'b', .longName = "send_morse", .arguments = {"Morse"}, .handler = notAvailable, .restOfLine = true},
    {.shortName = 0, .longName = "stop_morse", .handler = notAvailable},
    {.shortName = 0, .longName = "wait_morse", .handler = notAvailable},
    {.shortName = 0, .longName = "send_voice_mem", .arguments = {"Voice Mem#"}, .handler = notAvailable},
    {.shortName = 0, .longName = "get_dcd", .replies = {"DCD"}, .handler = notAvailable},
    {.shortName = 0, .longName = "set_twiddle", .arguments = {"Timeout (secs)"}, .handler = notAvailable},
    {.shortName = 0, .longName = "get_twiddle", .replies = {"Timeout (secs)"}, .handler = notAvailable},
    {.shortName = 0, .longName = "uplink", .arguments = {"1=Sub, 2=Main"}, .handler = notAvailable},
    {.shortName = 0, .longName = "set_cache", .arguments = {"Timeout (msecs)"}, .handler = notAvailable},
    {.shortName = 0, .longName = "get_cache", .replies = {"Timeout (msecs)"}, .handler = notAvailable},
    {.shortName = '2',
     .longName = "power2mW",
     .arguments = {"Power [0.0..1.0]", "Frequency", "Mode"},
     .replies = {"Power mW"},
     .handler = notAvailable},
    {.shortName = '4',
     .longName = "mW2power",
     .arguments = {"Pwr mW", "Freq", "Mode"},
     .replies = {"Power [0.0..1.0]"},
     .handler = notAvailable},
    {.shortName = '1', .longName = "dump_caps", .replies = {"-"}, .handler = dumpCaps, .form = TextThenRprt},
    {.shortName = '3', .longName = "dump_conf", .replies = {"-"}, .handler = notAvailable},
    {.shortName = 0, .longName = "dump_state", .replies = {"-"}, .handler = dumpState, .form = Text},
    {.shortName = 0, .longName = "chk_vfo", .replies = {"ChkVFO"}, .handler = zero, .form = LabelOnly},
    {.shortName = 0, .longName = "set_vfo_opt", .arguments = {"Status"}, .handler = notAvailable},
    {.shortName = 0,
     .longName = "get_vfo_info",
     .arguments = {"VFO"},
     .replies = {"Freq", "Mode", "Width", "Split", "SatMode"},
     .handler = getVfoInfo},
    {.shortName = 0, .longName = "get_rig_info", .replies = {"RigInfo"}, .handler = notAvailable},
    {.shortName = 0, .longName = "get_vfo_list", .replies = {"VFOs"}, .handler = vfoList},
    {.shortName = 0, .longName = "get_modes", .replies = {"Modes"}, .handler = notAvailable},
    {.shortName = 0,
     .longName = "get_mode_bandwidths",
     .arguments = {"Mode"},
     .replies = {"-"},
     .handler = notAvailable},
    {.shortName = 0, .longName = "set_clock", .arguments = {"DateTime"}, .handler = notAvailable},
    {.shortName = 0, .longName = "get_clock", .replies = {"DateTime"}, .handler = notAvailable},
    {.shortName = 0, .longName = "set_lock_mode", .arguments = {"Locked"}, .handler = setLockMode},
    {.shortName = 0, .longName = "get_lock_mode", .replies = {"Locked"}, .handler = zero, .form = ValuesThenRprt},
    {.shortName = 0, .longName = "set_conf", .arguments = {"Token", "Token Value"}, .handler = notAvailable},
    {.shortName = 0, .longName = "get_conf", .arguments = {"Token"}, .replies = {"-"}, .handler = notAvailable},
    {.shortName = 0,
     .longName = "send_raw",
     .arguments = {"Terminator", "Command"},
     .replies = {"Send raw answer"},
     .handler = notAvailable},
    {.shortName = 0, .longName = "client_version", .arguments = {"Version"}, .handler = notAvailable},
    {.shortName = 0, .longName = "password", .arguments = {"Password"}, .handler = notAvailable},
    {.shortName = 0, .longName = "pause", .arguments = {"Seconds"}, .handler = notAvailable},
    {.shortName = 0, .longName = "halt", .handler = notAvailable},
    {.shortName = 'q', .longName = "quit", .handler = quit, .restOfLine = false, .endsConnection = true},
    {.shortName = 'Q', .longName = "quit", .handler = quit, .restOfLine = false, .endsConnection = true},
};

// Label slots a row leaves out are empty and are not counted: set_split_freq_mode has 3 arguments,
// stop_morse none. A label in use must therefore never be an empty string.
std::size_t countUsed(const auto& labels) {
  return static_cast<std::size_t>(
      std::count_if(labels.begin(), labels.end(), [](std::string_view label) { return !label.empty(); }));
}

}  // namespace

// Handlers index args[0] and args[1] without looking at the size, so whoever calls one must pass
// at least this many arguments, and a row's labels must cover what its handler reads.
std::size_t RigctlCommand::argumentCount() const { return countUsed(arguments); }
// For a row such as get_vfo_info this is 5, the number of values its handler returns on success; a
// change to one needs the other.
std::size_t RigctlCommand::replyCount() const { return countUsed(replies); }

// Case matters: 'F' sets the frequency and 'f' reads it. The pointer leads into the constant table
// and stays valid for the whole run.
const RigctlCommand* findShortCommand(char name) {
  // Rows without a letter hold 0 as their short name. Without this test a 0 would find the first
  // of them, set_ctcss_sql.
  if (name == 0) return nullptr;
  for (const RigctlCommand& command : kCommands)
    if (command.shortName == name) return &command;
  // Null means no such command, so the caller has to test before using the result.
  return nullptr;
}

// Names must match in full and in case. "quit" stands in two rows, and the first, with 'q', is the
// one found; the rows differ only in their letter.
const RigctlCommand* findLongCommand(std::string_view name) {
  for (const RigctlCommand& command : kCommands)
    if (command.longName == name) return &command;
  return nullptr;
}

}  // namespace frgcat
