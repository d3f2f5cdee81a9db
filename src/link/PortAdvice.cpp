// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PortAdvice.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/LogText.h"

namespace frgcat {

namespace {

// Turns a failed open of the port into advice the user can follow. gatherPortFacts asks the system
// for the node's status, the user's groups and a way to root, and puts the answers into a
// PortFacts. portAdvice then picks its sentences from those facts alone, leaving a refused
// permission to permissionAdvice, which words the root command through asRoot. Two group lists are
// kept apart throughout, those of this process and those of the group database, because the
// difference tells whether a new login is enough.
std::string modeText(mode_t mode) {
  char text[8];
  // The mask drops the file type and leaves four octal digits at most: a character device's 020660
  // becomes 0660.
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// "root:root 0600", as ls -l would give the three of them.
std::string ownership(const PortFacts& facts) {
  return printableLine(facts.owner) + ":" + printableLine(facts.group) + " " + modeText(facts.mode);
}

std::string permissionAdvice(const PortFacts& facts) {
  const std::string path = quotedValue(facts.path);
  if (!facts.statted) return "Check who may open it: ls -l " + path + ", and id.";
  const std::string user = printableLine(facts.user);
  const std::string group = printableLine(facts.group);
  // The group needs both reading and writing; a mode of 0640 does not count.
  const bool groupMayOpen = (facts.mode & S_IRGRP) != 0 && (facts.mode & S_IWGRP) != 0;
  if (!groupMayOpen && !facts.isOwner)
    return "Only its owner may open " + path + " (" + ownership(facts) +
           "): give it a group with a udev rule (the README's \"Permission\" has one), or run frgcat as " +
           printableLine(facts.owner) + ".";
  // Asked before the group database: once this process has the group, a new login would change
  // nothing.
  if (facts.groupInLogin)
    return "This login is in the group " + group + ", and " + path + " (" + ownership(facts) +
           ") still refused it: check ls -l " + path + " and id.";
  // A process gets its groups at login, so a membership added since then shows in the database but
  // not here.
  if (facts.groupInGroupFile)
    return "You are in the group " + group + ", but this login is not yet: log in again, or run newgrp " + group + ".";
  // The -a matters: without it, usermod -G replaces the user's other supplementary groups.
  return "Join the group " + group + " (" + ownership(facts) +
         "): " + asRoot(facts.rootWay, "usermod -aG " + group + " " + user) + ", then log in again.";
}

bool inGroup(gid_t wanted, const std::vector<gid_t>& groups) {
  return std::find(groups.begin(), groups.end(), wanted) != groups.end();
}

// The first getgroups call, with size 0, only asks for the number. The effective group is added
// because the list need not contain it; a duplicate does no harm, as the list is only searched. A
// failure counts as no groups.
std::vector<gid_t> loginGroups() {
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
  const int count = getgroups(static_cast<int>(groups.size()), groups.data());
  groups.resize(static_cast<std::size_t>(std::max(count, 0)));
  groups.push_back(getegid());
  return groups;
}

// Every group the group database gives the user, as login would set them.
std::vector<gid_t> fileGroups(const passwd& account) {
  int count = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  // When 64 places are too few, getgrouplist returns -1 and puts the number needed into count: for
  // 80 groups the list grows to 80 and is read again. A second failure yields an empty list.
  if (getgrouplist(account.pw_name, account.pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count));
    if (getgrouplist(account.pw_name, account.pw_gid, groups.data(), &count) < 0) count = 0;
  }
  groups.resize(static_cast<std::size_t>(count));
  return groups;
}

bool onPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string folder(folders.substr(0, colon));
    // Empty entries are passed over, so "/usr/bin::/bin" tries two folders.
    if (!folder.empty() && access((folder + "/" + std::string(program)).c_str(), X_OK) == 0) return true;
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
  }
  return false;
}

// sudo serves the groups Debian and others give it in their sudoers.
bool sudoGroupMember(const std::vector<gid_t>& groups) {
  // A name the group database does not know is skipped, since no system need have all three.
  for (const char* name : {"sudo", "wheel", "admin"})
    if (const group* entry = getgrnam(name); entry != nullptr && inGroup(entry->gr_gid, groups)) return true;
  return false;
}

// An id without an account is given as its number, so the advice still names an owner.
std::string nameOfUser(uid_t uid) {
  if (const passwd* account = getpwuid(uid); account != nullptr) return account->pw_name;
  return std::to_string(uid);
}

std::string nameOfGroup(gid_t gid) {
  if (const group* entry = getgrgid(gid); entry != nullptr) return entry->gr_name;
  return std::to_string(gid);
}

}  // namespace

// Su leaves the switch for the last return, so the function has a result for any value of way.
std::string asRoot(RootWay way, const std::string& command) {
  switch (way) {
    case RootWay::Direct: return command;
    case RootWay::Sudo: return "sudo " + command;
    case RootWay::Su: break;
  }
  return "su -c '" + command + "'";
}

std::string portAdvice(const PortFacts& facts) {
  const std::string& setting = facts.settingName;
  switch (facts.refusal) {
    case PortRefusal::Permission: return permissionAdvice(facts);
    case PortRefusal::DeviceRules:
      return "The system refused " + quotedValue(facts.path) +
             " whatever its mode: a service's device rules (DeviceAllow=) or a container's device list keep it "
             "out.";
    case PortRefusal::Held:
      return "Close the other program on the port, or set " + setting + " to another serial port.";
    case PortRefusal::NotSerial:
      return "Set " + setting + " to your serial port, for example /dev/ttyUSB0; this one is no serial device.";
    // Both end in the general advice below, as neither says more about the port than that another
    // one has to be set.
    case PortRefusal::Missing:
    case PortRefusal::Other: break;
  }
  return "Set " + setting + " to your serial port, for example /dev/ttyUSB0.";
}

PortFacts gatherPortFacts(const std::string& path, const std::string& settingName, PortRefusal refusal) {
  PortFacts facts;
  facts.path = path;
  facts.settingName = settingName;
  facts.refusal = refusal;
  const uid_t uid = geteuid();
  facts.user = nameOfUser(uid);
  std::vector<gid_t> listed;
  // getpwuid returns storage that a later call may overwrite, so the entry is looked up afresh and
  // used at once, not kept.
  if (const passwd* account = getpwuid(uid); account != nullptr) listed = fileGroups(*account);
  const std::vector<gid_t> login = loginGroups();
  // Stays at RootWay::Su unless one of these applies. For sudo, membership in either list will do,
  // but the program must also be found on PATH.
  if (uid == 0) facts.rootWay = RootWay::Direct;
  else if (onPath("sudo") && (sudoGroupMember(login) || sudoGroupMember(listed))) facts.rootWay = RootWay::Sudo;
  struct stat node {};
  // If this fails, statted stays false and permissionAdvice names no owner or group, as the fields
  // are still empty.
  if (stat(path.c_str(), &node) == 0) {
    facts.statted = true;
    facts.owner = nameOfUser(node.st_uid);
    facts.group = nameOfGroup(node.st_gid);
    facts.mode = node.st_mode;
    facts.isOwner = node.st_uid == uid;
    facts.groupInLogin = inGroup(node.st_gid, login);
    facts.groupInGroupFile = inGroup(node.st_gid, listed);
  }
  return facts;
}

}  // namespace frgcat
