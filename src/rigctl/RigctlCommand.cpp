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

RigctlOutcome ok(std::vector<std::string> values = {}) { return {rprt::kOk, std::move(values)}; }
RigctlOutcome refused(int code) { return {code, {}}; }

// The protocol's mode names are the receiver's own: "LSB", "USB", "CW", "AM", "FM".
std::string nameOf(Mode mode) { return std::string(modeName(mode)); }

// The names of the receiver's one VFO register. Selecting it is VFO
// operation, as "VFO" is; "MEM" is memory operation, and "currVFO" leaves
// either as it is.
bool isMainVfo(std::string_view name) { return name == "VFOA" || name == "Main" || name == "currVFO"; }
bool isOtherVfo(std::string_view name) {
  return name == "VFOB" || name == "VFOC" || name == "Sub" || name == "SubA" || name == "SubB" || name == "MainA" ||
         name == "MainB" || name == "TX" || name == "RX";
}

std::optional<long> wholeNumber(const std::string& text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end) return std::nullopt;
  return value;
}

bool isChannel(long channel) { return channel >= 1 && channel <= kChannelCount; }

std::string hertz(std::uint32_t tens) { return std::to_string(std::uint64_t{tens} * 10); }

RigStatus readStatus(RigctlSession& session) { return session.backend.readStatus(); }

// A set is read back: a receiver that ignored it (dial locked, an empty
// channel) is told by what it holds afterwards; one on no channel has nothing
// to go to.
RigctlOutcome sayOutcome(Outcome outcome) {
  switch (outcome) {
    case Outcome::Done: return ok();
    case Outcome::Ignored: return refused(rprt::kRejected);
    case Outcome::NoChannel: return refused(rprt::kNotAvailable);
  }
  return refused(rprt::kRejected);
}

RigctlOutcome notAvailable(RigctlSession&, Arguments) { return refused(rprt::kNotAvailable); }

RigctlOutcome setFreq(RigctlSession& session, Arguments args) {
  const std::string& text = args[0];
  char* end = nullptr;
  const double hz = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(hz)) return refused(rprt::kInvalidParameter);
  const double tens = std::round(hz / 10.0);
  if (tens < kLowestFrequency || tens > kHighestFrequency) return refused(rprt::kInvalidParameter);
  const auto frequency = static_cast<std::uint32_t>(tens);
  session.client.lastSet.reset();
  const Outcome outcome = tune(session.backend, frequency);
  if (outcome != Outcome::Done) return sayOutcome(outcome);
  session.client.lastSet = RigctlClient::SetFrequency{static_cast<std::uint64_t>(std::llround(hz)), frequency};
  return ok();
}

RigctlOutcome getFreq(RigctlSession& session, Arguments) {
  const RigReading reading = session.reading();
  const std::optional<RigctlClient::SetFrequency>& set = session.client.lastSet;
  if (set && set->tens == reading.frequency) return ok({std::to_string(set->hz)});
  return ok({hertz(reading.frequency)});
}

RigctlOutcome setMode(RigctlSession& session, Arguments args) {
  const std::optional<Mode> mode = modeFromName(args[0]);
  const std::optional<long> passband = wholeNumber(args[1]);
  if (!mode || !passband) return refused(rprt::kInvalidParameter);
  std::optional<ModeSetting> setting = settingForPassband(*mode, *passband);
  if (!setting) return refused(rprt::kInvalidParameter);
  if (*passband == kPassbandNoChange) {
    // The filter as it is, where the new mode has it.
    const std::optional<ModeSetting> now = session.reading().setting;
    if (now && now->filter == Filter::Narrow && hasNarrowFilter(*mode)) setting->filter = Filter::Narrow;
  }
  return sayOutcome(frgcat::setMode(session.backend, *setting));
}

RigctlOutcome getMode(RigctlSession& session, Arguments) {
  const RigReading reading = session.reading();
  if (!reading.setting) return refused(rprt::kProtocol);
  return ok({nameOf(reading.setting->mode), std::to_string(passbandOf(*reading.setting))});
}

RigctlOutcome setVfo(RigctlSession& session, Arguments args) {
  const std::string& name = args[0];
  const bool afterRefusal = std::exchange(session.client.otherVfoRefused, false);
  if (isOtherVfo(name)) {
    session.client.otherVfoRefused = true;
    return refused(rprt::kNotAvailable);
  }
  // VFO A selected again after a VFO the receiver does not have: the
  // selection the refusal left as it was, memory operation included.
  if (name == "currVFO" || (isMainVfo(name) && afterRefusal)) return ok();
  const bool toMemory = name == "MEM";
  if (!toMemory && name != "VFO" && !isMainVfo(name)) return refused(rprt::kInvalidParameter);
  if (session.reading().memoryOperation == toMemory) return ok();
  return sayOutcome(toMemory ? selectMemory(session.backend) : selectVfo(session.backend));
}

RigctlOutcome getVfo(RigctlSession& session, Arguments) {
  return ok({session.reading().memoryOperation ? "MEM" : "VFOA"});
}

// Receive only: PTT off is the true state.
RigctlOutcome setPtt(RigctlSession&, Arguments args) {
  if (args[0] == "0") return ok();
  return refused(wholeNumber(args[0]) ? rprt::kNotAvailable : rprt::kInvalidParameter);
}

RigctlOutcome setFunc(RigctlSession& session, Arguments args) {
  if (args[0] != "LOCK" || (args[1] != "0" && args[1] != "1")) return refused(rprt::kInvalidParameter);
  setDialLock(session.backend, args[1] == "1");
  return ok();
}

RigctlOutcome getFunc(RigctlSession& session, Arguments args) {
  if (args[0] != "LOCK") return refused(rprt::kInvalidParameter);
  return ok({dialLocked(session.backend, kDialLockMaxAgeMs) ? "1" : "0"});
}

RigctlOutcome getLevel(RigctlSession& session, Arguments args) {
  if (args[0] == "RAWSTR") return ok({std::to_string(session.meter())});
  if (args[0] == "STRENGTH") return ok({std::to_string(strengthFromMeter(session.meter()))});
  return refused(rprt::kInvalidParameter);
}

RigctlOutcome setMem(RigctlSession& session, Arguments args) {
  const std::optional<long> channel = wholeNumber(args[0]);
  if (!channel || !isChannel(*channel)) return refused(rprt::kInvalidParameter);
  return sayOutcome(recall(session.backend, static_cast<int>(*channel), session.freshMs));
}

RigctlOutcome getMem(RigctlSession& session, Arguments) {
  return ok({std::to_string(readStatus(session).currentChannel)});
}

RigctlOutcome vfoOp(RigctlSession& session, Arguments args) {
  const std::string& name = args[0];
  if (name == "FROM_VFO") {
    return sayOutcome(storeVfo(session.backend));
  }
  // Memory to VFO and memory clear are not among the receiver's operations frgcat has.
  constexpr std::string_view kOthers[] = {"TO_VFO",  "MCL",       "CPY",  "XCHG",  "UP",   "DOWN",
                                          "BAND_UP", "BAND_DOWN", "LEFT", "RIGHT", "TUNE", "TOGGLE"};
  if (std::find(std::begin(kOthers), std::end(kOthers), name) != std::end(kOthers)) return refused(rprt::kNotAvailable);
  return refused(rprt::kInvalidParameter);
}

RigctlOutcome setLockMode(RigctlSession&, Arguments args) {
  return args[0] == "0" ? ok() : refused(rprt::kNotAvailable);
}

RigctlOutcome getVfoInfo(RigctlSession& session, Arguments args) {
  if (!isMainVfo(args[0]) && args[0] != "VFO") return refused(rprt::kInvalidParameter);
  const RigReading reading = session.reading();
  if (!reading.setting) return refused(rprt::kProtocol);
  return ok({hertz(reading.frequency), nameOf(reading.setting->mode), std::to_string(passbandOf(*reading.setting)), "0",
             "0"});
}

RigctlOutcome getSplitVfo(RigctlSession&, Arguments) { return ok({"0", "VFOA"}); }
// Answers that need no receiver.
RigctlOutcome zero(RigctlSession&, Arguments) { return ok({"0"}); }
RigctlOutcome one(RigctlSession&, Arguments) { return ok({"1"}); }
RigctlOutcome dumpState(RigctlSession&, Arguments) { return ok({std::string(rigDumpState())}); }
RigctlOutcome vfoList(RigctlSession&, Arguments) { return ok({std::string(kVfoList)}); }
RigctlOutcome dumpCaps(RigctlSession&, Arguments) { return ok({std::string(rigDumpCaps())}); }
RigctlOutcome info(RigctlSession&, Arguments) { return ok({"Yaesu FRG-100"}); }
RigctlOutcome quit(RigctlSession&, Arguments) { return ok(); }

using enum ReplyForm;

// rigctld's own table, as its clients speak it. Rows with notAvailable are
// what a receiver without a transmitter, split, RIT, tones, levels to set or
// an antenna switch cannot do: their arguments are taken and one RPRT -11
// answers them.
constexpr RigctlCommand kCommands[] = {
    {'F', "set_freq", {"Frequency"}, {}, setFreq},
    {'f', "get_freq", {}, {"Frequency"}, getFreq},
    {'M', "set_mode", {"Mode", "Passband"}, {}, setMode},
    {'m', "get_mode", {}, {"Mode", "Passband"}, getMode},
    {'I', "set_split_freq", {"TX Frequency"}, {}, notAvailable},
    {'i', "get_split_freq", {}, {"TX Frequency"}, notAvailable},
    {'X', "set_split_mode", {"TX Mode", "TX Passband"}, {}, notAvailable},
    {'x', "get_split_mode", {}, {"TX Mode", "TX Passband"}, notAvailable},
    {'K', "set_split_freq_mode", {"TX Frequency", "TX Mode", "TX Passband"}, {}, notAvailable},
    {'k', "get_split_freq_mode", {}, {"TX Frequency", "TX Mode", "TX Passband"}, notAvailable},
    {'S', "set_split_vfo", {"Split", "TX VFO"}, {}, notAvailable},
    {'s', "get_split_vfo", {}, {"Split", "TX VFO"}, getSplitVfo},
    {'N', "set_ts", {"Tuning Step"}, {}, notAvailable},
    {'n', "get_ts", {}, {"Tuning Step"}, notAvailable},
    {'L', "set_level", {"Level", "Level Value"}, {}, notAvailable},
    {'l', "get_level", {"Level"}, {"-"}, getLevel},
    {'U', "set_func", {"Func", "Func Status"}, {}, setFunc},
    {'u', "get_func", {"Func"}, {"-"}, getFunc},
    {'P', "set_parm", {"Parm", "Parm Value"}, {}, notAvailable},
    {'p', "get_parm", {"Parm"}, {"-"}, notAvailable},
    {'G', "vfo_op", {"Mem/VFO Op"}, {}, vfoOp},
    {'g', "scan", {"Scan Fct", "Scan Channel"}, {}, notAvailable},
    {'A', "set_trn", {"Transceive"}, {}, notAvailable},
    {'a', "get_trn", {}, {"Transceive"}, notAvailable},
    {'R', "set_rptr_shift", {"Rptr Shift"}, {}, notAvailable},
    {'r', "get_rptr_shift", {}, {"Rptr Shift"}, notAvailable},
    {'O', "set_rptr_offs", {"Rptr Offset"}, {}, notAvailable},
    {'o', "get_rptr_offs", {}, {"Rptr Offset"}, notAvailable},
    {'C', "set_ctcss_tone", {"CTCSS Tone"}, {}, notAvailable},
    {'c', "get_ctcss_tone", {}, {"CTCSS Tone"}, notAvailable},
    {'D', "set_dcs_code", {"DCS Code"}, {}, notAvailable},
    {'d', "get_dcs_code", {}, {"DCS Code"}, notAvailable},
    {0, "set_ctcss_sql", {"CTCSS Sql"}, {}, notAvailable},
    {0, "get_ctcss_sql", {}, {"CTCSS Sql"}, notAvailable},
    {0, "set_dcs_sql", {"DCS Sql"}, {}, notAvailable},
    {0, "get_dcs_sql", {}, {"DCS Sql"}, notAvailable},
    {'V', "set_vfo", {"VFO"}, {}, setVfo},
    {'v', "get_vfo", {}, {"VFO"}, getVfo},
    {'T', "set_ptt", {"PTT"}, {}, setPtt},
    {'t', "get_ptt", {}, {"PTT"}, zero},
    {'E', "set_mem", {"Memory#"}, {}, setMem},
    {'e', "get_mem", {}, {"Memory#"}, getMem},
    {'H', "set_channel", {"Channel"}, {}, notAvailable},
    {'h', "get_channel", {"Channel"}, {"-"}, notAvailable},
    {'B', "set_bank", {"Bank"}, {}, notAvailable},
    {'_', "get_info", {}, {"Info"}, info},
    {'J', "set_rit", {"RIT"}, {}, notAvailable},
    {'j', "get_rit", {}, {"RIT"}, notAvailable},
    {'Z', "set_xit", {"XIT"}, {}, notAvailable},
    {'z', "get_xit", {}, {"XIT"}, notAvailable},
    {'Y', "set_ant", {"Antenna", "Option"}, {}, notAvailable},
    {'y', "get_ant", {"AntCurr"}, {"Option", "AntTx", "AntRx"}, notAvailable},
    {0, "set_powerstat", {"Power Status"}, {}, notAvailable},
    {0, "get_powerstat", {}, {"Power Status"}, one},
    {0, "send_dtmf", {"Digits"}, {}, notAvailable},
    {0, "recv_dtmf", {}, {"Digits"}, notAvailable},
    {'*', "reset", {"Reset"}, {}, notAvailable},
    {'w', "send_cmd", {"Cmd"}, {"Reply"}, notAvailable, Values, true},
    {'W', "send_cmd_rx", {"Cmd", "Reply Bytes"}, {"Reply"}, notAvailable},
    {'b', "send_morse", {"Morse"}, {}, notAvailable, Values, true},
    {0, "stop_morse", {}, {}, notAvailable},
    {0, "wait_morse", {}, {}, notAvailable},
    {0, "send_voice_mem", {"Voice Mem#"}, {}, notAvailable},
    {0, "get_dcd", {}, {"DCD"}, notAvailable},
    {0, "set_twiddle", {"Timeout (secs)"}, {}, notAvailable},
    {0, "get_twiddle", {}, {"Timeout (secs)"}, notAvailable},
    {0, "uplink", {"1=Sub, 2=Main"}, {}, notAvailable},
    {0, "set_cache", {"Timeout (msecs)"}, {}, notAvailable},
    {0, "get_cache", {}, {"Timeout (msecs)"}, notAvailable},
    {'2', "power2mW", {"Power [0.0..1.0]", "Frequency", "Mode"}, {"Power mW"}, notAvailable},
    {'4', "mW2power", {"Pwr mW", "Freq", "Mode"}, {"Power [0.0..1.0]"}, notAvailable},
    {'1', "dump_caps", {}, {"-"}, dumpCaps, TextThenRprt},
    {'3', "dump_conf", {}, {"-"}, notAvailable},
    {0, "dump_state", {}, {"-"}, dumpState, Text},
    {0, "chk_vfo", {}, {"ChkVFO"}, zero, LabelOnly},
    {0, "set_vfo_opt", {"Status"}, {}, notAvailable},
    {0, "get_vfo_info", {"VFO"}, {"Freq", "Mode", "Width", "Split", "SatMode"}, getVfoInfo},
    {0, "get_rig_info", {}, {"RigInfo"}, notAvailable},
    {0, "get_vfo_list", {}, {"VFOs"}, vfoList},
    {0, "get_modes", {}, {"Modes"}, notAvailable},
    {0, "get_mode_bandwidths", {"Mode"}, {"-"}, notAvailable},
    {0, "set_clock", {"DateTime"}, {}, notAvailable},
    {0, "get_clock", {}, {"DateTime"}, notAvailable},
    {0, "set_lock_mode", {"Locked"}, {}, setLockMode},
    {0, "get_lock_mode", {}, {"Locked"}, zero, ValuesThenRprt},
    {0, "set_conf", {"Token", "Token Value"}, {}, notAvailable},
    {0, "get_conf", {"Token"}, {"-"}, notAvailable},
    {0, "send_raw", {"Terminator", "Command"}, {"Send raw answer"}, notAvailable},
    {0, "client_version", {"Version"}, {}, notAvailable},
    {0, "password", {"Password"}, {}, notAvailable},
    {0, "pause", {"Seconds"}, {}, notAvailable},
    {0, "halt", {}, {}, notAvailable},
    {'q', "quit", {}, {}, quit, Values, false, true},
    {'Q', "quit", {}, {}, quit, Values, false, true},
};

std::size_t countUsed(const auto& labels) {
  return static_cast<std::size_t>(
      std::count_if(labels.begin(), labels.end(), [](std::string_view label) { return !label.empty(); }));
}

}  // namespace

std::size_t RigctlCommand::argumentCount() const { return countUsed(arguments); }
std::size_t RigctlCommand::replyCount() const { return countUsed(replies); }

const RigctlCommand* findShortCommand(char name) {
  if (name == 0) return nullptr;
  for (const RigctlCommand& command : kCommands)
    if (command.shortName == name) return &command;
  return nullptr;
}

const RigctlCommand* findLongCommand(std::string_view name) {
  for (const RigctlCommand& command : kCommands)
    if (command.longName == name) return &command;
  return nullptr;
}

}  // namespace frgcat
