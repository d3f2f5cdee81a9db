// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every command of rigctld's table, one row each, whether frgcat carries it
// out or not: the short and long name, the arguments it takes (so that they
// are consumed and the command gets one reply), the labels of what it
// answers, as the extended reply forms name them, and its handler.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "rigctl/RigctlOutcome.h"

namespace frgcat {

struct RigctlSession;
using RigctlHandler = RigctlOutcome (*)(RigctlSession& session, std::span<const std::string> arguments);

// How the values of a command's answer are written.
enum class ReplyForm {
  Values,          // a value a line; RPRT only for a set or an error
  ValuesThenRprt,  // the values, then RPRT 0 even in the default form
  Text,            // one whole text with its own line ends (the state dump)
  TextThenRprt,    // the same, then RPRT 0 (the caps dump)
  LabelOnly,       // extended form: "Label: value" with no RPRT line
};

struct RigctlCommand {
  char shortName;  // 0: the long name only
  std::string_view longName;
  std::array<std::string_view, 3> arguments{};  // labels; empty ones unused
  std::array<std::string_view, 5> replies{};    // labels; "-" marks an unlabelled value
  RigctlHandler handler;
  ReplyForm form = ReplyForm::Values;
  // The last argument takes the rest of the line (a text to send).
  bool restOfLine = false;
  bool endsConnection = false;

  std::size_t argumentCount() const;
  std::size_t replyCount() const;
  bool isSet() const { return replyCount() == 0; }
};

// The row for a one-character name ('f') or a long name without its
// backslash ("get_freq"); nullptr for a name rigctld does not have.
const RigctlCommand* findShortCommand(char name);
const RigctlCommand* findLongCommand(std::string_view name);

}  // namespace frgcat
