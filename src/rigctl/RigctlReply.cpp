// SPDX-License-Identifier: GPL-3.0-or-later
#include "rigctl/RigctlReply.h"

namespace frgcat {

namespace {

std::string reportLine(int code) { return "RPRT " + std::to_string(code) + "\n"; }

// Values that are whole texts of their own (the state and caps dumps) keep
// their line ends in every form.
bool isText(const RigctlCommand& command) {
  return command.form == ReplyForm::Text || command.form == ReplyForm::TextThenRprt;
}

std::string defaultForm(const RigctlCommand& command, const RigctlOutcome& outcome) {
  if (outcome.code != rprt::kOk || command.isSet()) return reportLine(outcome.code);
  std::string out;
  for (const std::string& value : outcome.values) {
    out += value;
    if (!isText(command)) out += '\n';
  }
  // Newer clients wait for the RPRT of a lock-mode read, older ones for the caps' end.
  if (command.form == ReplyForm::ValuesThenRprt || command.form == ReplyForm::TextThenRprt)
    out += reportLine(rprt::kOk);
  return out;
}

std::string extendedForm(const RigctlRequest& request, const RigctlOutcome& outcome) {
  const RigctlCommand& command = *request.command;
  const char separator = request.prefix == '+' ? '\n' : request.prefix;
  if (command.form == ReplyForm::LabelOnly && outcome.code == rprt::kOk)
    return std::string(command.replies[0]) + ": " + outcome.values.at(0) + "\n";
  std::string out(command.longName);
  out += ':';
  for (const std::string& argument : request.arguments) out += " " + argument;
  out += isText(command) ? '\n' : separator;
  if (outcome.code == rprt::kOk) {
    for (std::size_t i = 0; i < outcome.values.size() && i < command.replies.size(); ++i) {
      if (isText(command)) {
        out += outcome.values[i];
        continue;
      }
      if (command.replies[i] != "-") out += std::string(command.replies[i]) + ": ";
      out += outcome.values[i];
      out += separator;
    }
  }
  return out + reportLine(outcome.code);
}

}  // namespace

std::string formatRigctlReply(const RigctlRequest& request, const RigctlOutcome& outcome) {
  if (request.command == nullptr) return reportLine(outcome.code);
  if (request.prefix == 0) return defaultForm(*request.command, outcome);
  return extendedForm(request, outcome);
}

}  // namespace frgcat
