// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rigctld commands frgcat answers: one row each, with the short and long
// name, the arguments it takes and the labels of what it answers, as the
// extended reply forms name them.
#include <array>
#include <cstddef>
#include <string_view>

namespace frgcat {

enum class RigctlId {
  SetFreq,
  GetFreq,
  SetMode,
  GetMode,
  SetVfo,
  GetVfo,
  GetSplitVfo,
  GetPtt,
  SetFunc,
  GetFunc,
  GetLevel,
  SetMem,
  GetMem,
  VfoOp,
  ChkVfo,
  DumpState,
  DumpCaps,
  GetPowerstat,
  GetLockMode,
  GetVfoInfo,
  GetInfo,
  SetVfoOpt,
  Quit,
  // A receiver has no transmitter and no split: these are refused.
  Unavailable,
};

struct RigctlCommand {
  RigctlId id;
  char shortName;  // 0: the long name only
  std::string_view longName;
  std::array<std::string_view, 2> arguments;  // labels; empty ones unused
  std::array<std::string_view, 5> replies;    // labels; "-" marks an unlabelled value
  // The last argument takes the rest of the line (a text to send).
  bool restOfLine = false;

  std::size_t argumentCount() const;
  std::size_t replyCount() const;
  bool isSet() const { return replyCount() == 0; }
};

// The row for a one-character name ('f') or a long name without its
// backslash ("get_freq"); nullptr for a name rigctld would not take from us.
const RigctlCommand* findShortCommand(char name);
const RigctlCommand* findLongCommand(std::string_view name);

}  // namespace frgcat
