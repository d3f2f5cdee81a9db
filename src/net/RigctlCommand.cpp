// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/RigctlCommand.h"

#include <algorithm>

namespace frgcat {

namespace {

using Id = RigctlId;

// Holds the rigctld commands as one constant table and finds rows in it by short or long name.
// Both lookups scan from the top and return a pointer into the table, which stays valid for the
// whole run and is not the caller's to free. A refused command is still found, as a row marked
// Unavailable, while an unknown name gives nullptr. Quit takes two rows because a row holds one
// short name, and a search for "quit" stops at the 'q' row.
constexpr RigctlCommand kCommands[] = {
    {Id::SetFreq, 'F', "set_freq", {"Frequency"}, {}},
    {Id::GetFreq, 'f', "get_freq", {}, {"Frequency"}},
    {Id::SetMode, 'M', "set_mode", {"Mode", "Passband"}, {}},
    {Id::GetMode, 'm', "get_mode", {}, {"Mode", "Passband"}},
    {Id::SetVfo, 'V', "set_vfo", {"VFO"}, {}},
    {Id::GetVfo, 'v', "get_vfo", {}, {"VFO"}},
    {Id::GetSplitVfo, 's', "get_split_vfo", {}, {"Split", "TX VFO"}},
    {Id::GetPtt, 't', "get_ptt", {}, {"PTT"}},
    {Id::SetFunc, 'U', "set_func", {"Func", "Func Status"}, {}},
    {Id::GetFunc, 'u', "get_func", {"Func"}, {"-"}},
    {Id::GetLevel, 'l', "get_level", {"Level"}, {"-"}},
    {Id::SetMem, 'E', "set_mem", {"Memory#"}, {}},
    {Id::GetMem, 'e', "get_mem", {}, {"Memory#"}},
    {Id::VfoOp, 'G', "vfo_op", {"Mem/VFO Op"}, {}},
    {Id::ChkVfo, 0, "chk_vfo", {}, {"ChkVFO"}},
    {Id::DumpState, 0, "dump_state", {}, {"-"}},
    {Id::DumpCaps, '1', "dump_caps", {}, {"-"}},
    {Id::GetPowerstat, 0, "get_powerstat", {}, {"Power Status"}},
    {Id::GetLockMode, 0, "get_lock_mode", {}, {"Locked"}},
    {Id::GetVfoInfo, 0, "get_vfo_info", {"VFO"}, {"Freq", "Mode", "Width", "Split", "SatMode"}},
    {Id::GetInfo, '_', "get_info", {}, {"Info"}},
    {Id::SetVfoOpt, 0, "set_vfo_opt", {"Status"}, {}},
    {Id::Quit, 'q', "quit", {}, {}},
    {Id::Quit, 'Q', "quit", {}, {}},
    {Id::Unavailable, 'T', "set_ptt", {"PTT"}, {}},
    {Id::Unavailable, 'S', "set_split_vfo", {"Split", "TX VFO"}, {}},
    {Id::Unavailable, 'I', "set_split_freq", {"TX Frequency"}, {}},
    {Id::Unavailable, 'X', "set_split_mode", {"TX Mode", "TX Passband"}, {}},
    {Id::Unavailable, 'Z', "set_xit", {"XIT"}, {}},
    {Id::Unavailable, 'b', "send_morse", {"Morse"}, {}, true},
    {Id::Unavailable, 0, "stop_morse", {}, {}},
    {Id::Unavailable, 0, "send_voice_mem", {"Voice Mem#"}, {}},
    {Id::Unavailable, 0, "set_powerstat", {"Power Status"}, {}},
};

// Places a row leaves out are empty views, so get_mode, with two of its five reply places filled,
// gives 2. The "-" label is not empty and counts, which keeps get_func from passing for a set.
std::size_t countUsed(const auto& labels) {
  return static_cast<std::size_t>(
      std::count_if(labels.begin(), labels.end(), [](std::string_view label) { return !label.empty(); }));
}

}  // namespace

std::size_t RigctlCommand::argumentCount() const { return countUsed(arguments); }
std::size_t RigctlCommand::replyCount() const { return countUsed(replies); }

const RigctlCommand* findShortCommand(char name) {
  // Rows without a short name hold 0 there, so without this test a zero byte would match chk_vfo,
  // the first such row.
  if (name == 0) return nullptr;
  for (const RigctlCommand& command : kCommands)
    if (command.shortName == name) return &command;
  return nullptr;
}

// The match is exact and case-sensitive. An empty name finds nothing, since every row has a long
// name.
const RigctlCommand* findLongCommand(std::string_view name) {
  for (const RigctlCommand& command : kCommands)
    if (command.longName == name) return &command;
  return nullptr;
}

}  // namespace frgcat
