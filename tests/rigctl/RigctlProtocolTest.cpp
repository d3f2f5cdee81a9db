// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol without a receiver behind it: lines into commands, replies in
// every form, byte for byte.
#include <gtest/gtest.h>

#include "rigctl/RigctlReply.h"
#include "rigctl/RigctlRequest.h"

namespace frgcat {
namespace {

// Feeds text lines to parseRigctlLine and has formatRigctlReply turn each request, paired with a
// hand-written outcome, into reply text that must match to the byte. An outcome is a code and then
// the values a read would have brought back, so no service or receiver takes part. The table test
// joins the replies of one line in command order. The other test looks at the parsed requests
// themselves: command, prefix, arguments and the mark for a missing argument.
struct ReplyCase {
  const char* line;
  std::vector<RigctlOutcome> outcomes;  // one per command of the line
  const char* expected;
};

TEST(RigctlProtocol, RepliesInEveryForm) {
  // The layout comes from the request, not the outcome: this same value gives "14200000\n" for f,
  // but a header, a labelled value and a closing RPRT 0 for +f.
  const RigctlOutcome freq{0, {"14200000"}};
  const RigctlOutcome mode{0, {"USB", "2400"}};
  const RigctlOutcome set{0, {}};
  // With + the parts of an extended reply are parted by newlines; with ; | , or * that character
  // is the separator, and the reply still ends in a newline. The exceptions are held here too:
  // chk_vfo has no RPRT even with +, get_lock_mode and dump_caps end with RPRT 0 even without a
  // prefix, and get_level and get_func echo their argument but give the value no label.
  const ReplyCase cases[] = {
      {"f", {freq}, "14200000\n"},
      {"+f", {freq}, "get_freq:\nFrequency: 14200000\nRPRT 0\n"},
      {";f", {freq}, "get_freq:;Frequency: 14200000;RPRT 0\n"},
      {"|m", {mode}, "get_mode:|Mode: USB|Passband: 2400|RPRT 0\n"},
      {",m", {mode}, "get_mode:,Mode: USB,Passband: 2400,RPRT 0\n"},
      {"*f", {freq}, "get_freq:*Frequency: 14200000*RPRT 0\n"},
      {"\\get_freq", {freq}, "14200000\n"},
      {"+\\get_freq", {freq}, "get_freq:\nFrequency: 14200000\nRPRT 0\n"},
      {"F 14200000", {set}, "RPRT 0\n"},
      {"+F 14200000", {set}, "set_freq: 14200000\nRPRT 0\n"},
      {"+F 14200000.000000", {set}, "set_freq: 14200000.000000\nRPRT 0\n"},
      {"+M USB 0", {set}, "set_mode: USB 0\nRPRT 0\n"},
      {"\\chk_vfo", {{0, {"0"}}}, "0\n"},
      {"+\\chk_vfo", {{0, {"0"}}}, "ChkVFO: 0\n"},
      {"\\get_lock_mode", {{0, {"0"}}}, "0\nRPRT 0\n"},
      {"+\\get_lock_mode", {{0, {"0"}}}, "get_lock_mode:\nLocked: 0\nRPRT 0\n"},
      {"s", {{0, {"0", "VFOA"}}}, "0\nVFOA\n"},
      {"+s", {{0, {"0", "VFOA"}}}, "get_split_vfo:\nSplit: 0\nTX VFO: VFOA\nRPRT 0\n"},
      {"+l STRENGTH", {{0, {"-6"}}}, "get_level: STRENGTH\n-6\nRPRT 0\n"},
      {";l RAWSTR", {{0, {"120"}}}, "get_level: RAWSTR;120;RPRT 0\n"},
      {"+u LOCK", {{0, {"1"}}}, "get_func: LOCK\n1\nRPRT 0\n"},
      {"+U LOCK 1", {set}, "set_func: LOCK 1\nRPRT 0\n"},
      {"+e", {{0, {"3"}}}, "get_mem:\nMemory#: 3\nRPRT 0\n"},
      {"+G FROM_VFO", {set}, "vfo_op: FROM_VFO\nRPRT 0\n"},
      {"\\get_powerstat", {{0, {"1"}}}, "1\n"},
      {"+\\get_powerstat", {{0, {"1"}}}, "get_powerstat:\nPower Status: 1\nRPRT 0\n"},
      {"\\get_vfo_info VFOA", {{0, {"14200000", "USB", "2400", "0", "0"}}}, "14200000\nUSB\n2400\n0\n0\n"},
      {";\\get_vfo_info VFOA",
       {{0, {"14200000", "USB", "2400", "0", "0"}}},
       "get_vfo_info: VFOA;Freq: 14200000;Mode: USB;Width: 2400;Split: 0;SatMode: 0;RPRT 0\n"},
      {"+\\dump_state", {{0, {"1\n2\ndone\n"}}}, "dump_state:\n1\n2\ndone\nRPRT 0\n"},
      {"\\dump_state", {{0, {"1\n2\ndone\n"}}}, "1\n2\ndone\n"},
      {"\\dump_caps", {{0, {"Can get VFO:\tY\n"}}}, "Can get VFO:\tY\nRPRT 0\n"},
      // Errors: the bare code by default, after the name in the extended form.
      {"t", {{-11, {}}}, "RPRT -11\n"},
      {"+t", {{-11, {}}}, "get_ptt:\nRPRT -11\n"},
      {"f", {{-5, {}}}, "RPRT -5\n"},
      {";F abc", {{-1, {}}}, "set_freq: abc;RPRT -1\n"},
      {"\\nothing", {{-1, {}}}, "RPRT -1\n"},
      // Several on a line, each in its own form.
      {"+f +m", {freq, mode}, "get_freq:\nFrequency: 14200000\nRPRT 0\nget_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"},
      {"f m", {freq, mode}, "14200000\nUSB\n2400\n"},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<RigctlRequest> requests = parseRigctlLine(c.line);
    // This has to stop the test on a mismatch, because the loop below indexes the outcomes by
    // request and would read past their end.
    ASSERT_EQ(requests.size(), c.outcomes.size());
    std::string reply;
    // Nothing is put between replies, so each must bring its own line end.
    for (std::size_t i = 0; i < requests.size(); ++i) reply += formatRigctlReply(requests[i], c.outcomes[i]);
    EXPECT_EQ(reply, c.expected);
  }
}

TEST(RigctlProtocol, ParsesNamesPrefixesAndArguments) {
  const std::vector<RigctlRequest> requests =
      parseRigctlLine("  +F   14200000\t;\\set_mode AM 6000 \\send_morse CQ  DE\r");
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].command->longName, "set_freq");
  EXPECT_EQ(requests[0].prefix, '+');
  // The blanks before the number and the tab after it are gone, and the number is still text.
  EXPECT_EQ(requests[0].arguments, (std::vector<std::string>{"14200000"}));
  EXPECT_EQ(requests[1].command->longName, "set_mode");
  EXPECT_EQ(requests[1].prefix, ';');
  EXPECT_EQ(requests[1].arguments, (std::vector<std::string>{"AM", "6000"}));
  // A text to send takes the rest of the line, blanks inside kept.
  EXPECT_EQ(requests[2].command->longName, "send_morse");
  // The two blanks between CQ and DE survive, while the carriage return that closed the line does
  // not.
  EXPECT_EQ(requests[2].arguments, (std::vector<std::string>{"CQ  DE"}));

  // M wants a mode and a passband. With one of them the request still comes out, marked, so there
  // is something to answer.
  const std::vector<RigctlRequest> shortOfArguments = parseRigctlLine("M USB");
  ASSERT_EQ(shortOfArguments.size(), 1u);
  EXPECT_TRUE(shortOfArguments[0].missingArgument);

  // A word that is no command ends the line: what follows is not run.
  for (const char* line : {"xyz f", "\\no_such f", "(f f", "f xyz"}) {
    // The null command must be the last request: had "xyz f" gone on to f, back() would hold
    // get_freq instead.
    const std::vector<RigctlRequest> unknown = parseRigctlLine(line);
    ASSERT_FALSE(unknown.empty()) << line;
    EXPECT_EQ(unknown.back().command, nullptr) << line;
  }
  // Every command of rigctld's table takes its arguments, whether frgcat does it or not.
  const std::vector<RigctlRequest> refused = parseRigctlLine("\\set_ant E 3 L AF 0.5 \\set_lock_mode q f");
  ASSERT_EQ(refused.size(), 4u);
  // E is also the command that recalls a channel. Taking two arguments for set_ant is what keeps
  // "E 3" from being parsed as one; q, otherwise quit, is likewise an argument of set_lock_mode
  // below.
  EXPECT_EQ(refused[0].arguments, (std::vector<std::string>{"E", "3"}));
  EXPECT_EQ(refused[1].arguments, (std::vector<std::string>{"AF", "0.5"}));
  EXPECT_EQ(refused[2].arguments, (std::vector<std::string>{"q"}));
  EXPECT_EQ(refused[3].command->longName, "get_freq");

  // Blanks alone give no request at all, not an unknown command.
  EXPECT_TRUE(parseRigctlLine(" \t\r").empty());
}

}  // namespace
}  // namespace frgcat
