// SPDX-License-Identifier: GPL-3.0-or-later
// The advice for a port frgcat may not open, from the real device and the
// user: frgcat run as user 65534 (through setpriv, so as root) against the
// virtual receiver's pty, its owner, group and mode set for each case; and
// the setting named as the user gave it.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Harness.h"

namespace frgcat::e2e {
namespace {

std::string groupName(gid_t gid) {
  const group* entry = getgrgid(gid);
  return entry != nullptr ? entry->gr_name : std::to_string(gid);
}

struct RefusedDevice {
  const char* name;
  gid_t group;
  mode_t mode;
  const char* regid;  // the process's group: its own, or root's, leaving its listed group out of this login
  std::string advice;
};

TEST(PortAdvice, FromTheDevicesOwnerGroupAndModeAndTheUsersGroups) {
  if (const std::string why = whyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
  const passwd* nobody = getpwuid(65534);
  ASSERT_NE(nobody, nullptr);
  const std::string user = nobody->pw_name;
  const gid_t own = nobody->pw_gid;  // listed for the user in the password file, so in every login's group list
  const group* dialout = getgrnam("dialout");
  const gid_t other = dialout != nullptr ? dialout->gr_gid : 20;
  OtherUser as;
  const std::vector<RefusedDevice> cases{
      {"root:root 0600: only its owner", 0, 0600, "65534",
       "(root:root 0600): give it a group with a udev rule (the README's \"Permission\" has one), or run frgcat as "
       "root."},
      {"in the group, not in this login", own, 0660, "0",
       "You are in the group " + groupName(own) + ", but this login is not yet: log in again, or run newgrp " +
           groupName(own) + "."},
      {"not in the group: join it", other, 0660, "65534",
       "Join the group " + groupName(other) + " (root:" + groupName(other) + " 0660): su -c 'usermod -aG " +
           groupName(other) + " " + user + "', then log in again."},
  };
  for (const RefusedDevice& c : cases) {
    SCOPED_TRACE(c.name);
    Simulator sim({"--fast"});
    const std::string device = sim.device();
    ASSERT_EQ(chown(device.c_str(), 0, c.group), 0);
    ASSERT_EQ(chmod(device.c_str(), c.mode), 0);
    const CommandRun run = runCommand(std::string("setpriv --reuid=65534 --regid=") + c.regid + " --clear-groups " +
                                      as.program() + " --list-memory --port " + device + " 2>&1");
    EXPECT_EQ(WEXITSTATUS(run.status), 1) << run.output;
    EXPECT_NE(run.output.find(device + ": Permission denied. "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.advice + "\n"), std::string::npos) << run.output;
  }
}

TEST(PortAdvice, NamesTheSettingAsTheUserGaveIt) {
  TempDir dir;
  const std::string missing = dir.file("no-such-port");
  const CommandRun byFlag = runCommand(frgcatBinary() + " --list-memory --port " + missing + " 2>&1");
  EXPECT_NE(byFlag.output.find("No such file or directory. Set --port to your serial port"), std::string::npos)
      << byFlag.output;
  EXPECT_EQ(byFlag.output.find("FRGCAT_PORT"), std::string::npos) << byFlag.output;
  const CommandRun byEnvironment = runCommand("FRGCAT_PORT=" + missing + " " + frgcatBinary() + " --list-memory 2>&1");
  EXPECT_NE(byEnvironment.output.find("No such file or directory. Set FRGCAT_PORT to your serial port"),
            std::string::npos)
      << byEnvironment.output;
  // A path with a line end in it stays one line, the byte escaped.
  const CommandRun twoLines = runCommand(frgcatBinary() + " --list-memory --port '" + missing + "\nx' 2>&1");
  EXPECT_EQ(twoLines.output, "frgcat: error 68 Device unavailable: " + missing +
                                 "\\x0Ax: No such file or directory. Set --port to your serial port, for example "
                                 "/dev/ttyUSB0.\n");
}

}  // namespace
}  // namespace frgcat::e2e
