// SPDX-License-Identifier: GPL-3.0-or-later
// The advice for a port that cannot be opened, from the facts of its cause.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "link/PortAdvice.h"

namespace frgcat {
namespace {

// Compares the exact sentence portAdvice() gives for a set of facts with the one expected, without
// opening a port. node() fills in the facts of a device node that refused for lack of permission,
// and the table pairs such facts, or a default PortFacts, with their advice. One loop then runs
// the table. The texts are matched whole, so a change of wording in portAdvice() has to be made
// here too.
PortFacts node(const std::string& owner, const std::string& group, mode_t mode) {
  PortFacts facts;
  facts.path = "/dev/ttyUSB0";
  facts.refusal = PortRefusal::Permission;
  facts.statted = true;
  facts.owner = owner;
  facts.group = group;
  // The mode carries the file type as stat() reports it, so 0660 is stored as 020660 on Linux; the
  // expected advice still shows the four digits 0660.
  facts.mode = S_IFCHR | mode;
  facts.user = "ham";
  return facts;
}

struct AdviceCase {
  const char* name;
  PortFacts facts;
  std::string advice;
};

TEST(PortAdvice, FitsTheCause) {
  // The facts come in by value, so a row changes its own copy: dialout stays as built and no row
  // depends on those before it.
  auto with = [](PortFacts facts, auto change) {
    change(facts);
    return facts;
  };
  // Mode 0660 lets the group read and write, which makes joining it worth advising; the rows with
  // 0600 and 0640 expect the owner's advice instead.
  const PortFacts dialout = node("root", "dialout", 0660);
  const std::vector<AdviceCase> cases{
      {"not in the group: join it, through sudo", with(dialout, [](PortFacts& f) { f.rootWay = RootWay::Sudo; }),
       "Join the group dialout (root:dialout 0660): sudo usermod -aG dialout ham, then log in again."},
      {"not in the group, no sudo: through su", dialout,
       "Join the group dialout (root:dialout 0660): su -c 'usermod -aG dialout ham', then log in again."},
      {"not in the group, as root: the command itself",
       with(dialout, [](PortFacts& f) { f.rootWay = RootWay::Direct; }),
       "Join the group dialout (root:dialout 0660): usermod -aG dialout ham, then log in again."},
      {"in the group file, not in this login", with(dialout, [](PortFacts& f) { f.groupInGroupFile = true; }),
       "You are in the group dialout, but this login is not yet: log in again, or run newgrp dialout."},
      {"in the group and this login, still refused",
       with(dialout,
            [](PortFacts& f) {
              // Both flags are needed to reach this text: with groupInGroupFile alone, as in the
              // row above, the advice is to log in again.
              f.groupInGroupFile = true;
              f.groupInLogin = true;
            }),
       "This login is in the group dialout, and \"/dev/ttyUSB0\" (root:dialout 0660) still refused it: check ls -l "
       "\"/dev/ttyUSB0\" and id."},
      {"only its owner may open it", node("root", "root", 0600),
       "Only its owner may open \"/dev/ttyUSB0\" (root:root 0600): give it a group with a udev rule (the README's "
       "\"Permission\" has one), or run frgcat as root."},
      {"a group that may only read is no way in either", node("root", "dialout", 0640),
       "Only its owner may open \"/dev/ttyUSB0\" (root:dialout 0640): give it a group with a udev rule (the README's "
       "\"Permission\" has one), or run frgcat as root."},
      {"refused whatever its mode: the device rules",
       with(dialout, [](PortFacts& f) { f.refusal = PortRefusal::DeviceRules; }),
       "The system refused \"/dev/ttyUSB0\" whatever its mode: a service's device rules (DeviceAllow=) or a "
       "container's device list keep it out."},
      {"missing, given by --port",
       with(PortFacts{},
            [](PortFacts& f) {
              // No owner, group or mode is set, as there is no node to take them from. The next
              // row leaves settingName alone and expects FRGCAT_PORT in its place.
              f.refusal = PortRefusal::Missing;
              f.settingName = "--port";
            }),
       "Set --port to your serial port, for example /dev/ttyUSB0."},
      {"missing, given by FRGCAT_PORT", with(PortFacts{}, [](PortFacts& f) { f.refusal = PortRefusal::Missing; }),
       "Set FRGCAT_PORT to your serial port, for example /dev/ttyUSB0."},
      {"held, given by --port",
       with(PortFacts{},
            [](PortFacts& f) {
              f.refusal = PortRefusal::Held;
              f.settingName = "--port";
            }),
       "Close the other program on the port, or set --port to another serial port."},
      {"no serial port, given by --port",
       with(PortFacts{},
            [](PortFacts& f) {
              f.refusal = PortRefusal::NotSerial;
              f.settingName = "--port";
            }),
       "Set --port to your serial port, for example /dev/ttyUSB0; this one is no serial device."},
      {"control bytes in the path and the names stay escaped",
       with(node("root", "dial\nout", 0600), [](PortFacts& f) { f.path = "/dev/tty\nUSB0"; }),
       "Only its owner may open \"/dev/tty\\x0AUSB0\" (root:dial\\x0Aout 0600): give it a group with a udev rule (the "
       "README's \"Permission\" has one), or run frgcat as root."},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the trace adds the row's name to the
  // failure.
  for (const AdviceCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(portAdvice(c.facts), c.advice);
  }
}

}  // namespace
}  // namespace frgcat
