// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What to do about a port that cannot be opened, from its cause: the
// device's owner, group and mode against the user's groups, in this login
// and in the group file, and the setting the port was given by. The advice
// itself is pure; gatherPortFacts is its one look at the system.
#include <sys/types.h>

#include <string>

namespace frgcat {

enum class PortRefusal {
  Missing,      // no such node
  NotSerial,    // a node, but no serial port
  Held,         // another program has it
  Permission,   // the node's mode keeps this user out (EACCES)
  DeviceRules,  // refused whatever its mode (EPERM): a service's or container's device rules
  Other,
};

// How a command that needs root is to be given: as it is (frgcat runs as
// root), through sudo (there, and this user is in a group it serves), or
// through su -c.
enum class RootWay { Direct, Sudo, Su };

struct PortFacts {
  std::string path;
  std::string settingName = "FRGCAT_PORT";  // "--port" when the flag gave it
  PortRefusal refusal = PortRefusal::Other;
  bool statted = false;  // the node's owner, group and mode below are known
  std::string owner;
  std::string group;
  mode_t mode = 0;
  std::string user;
  bool isOwner = false;
  bool groupInLogin = false;      // the node's group is among this process's groups
  bool groupInGroupFile = false;  // /etc/group (or NSS) lists the user in it
  RootWay rootWay = RootWay::Su;
};

// One or two sentences of advice; never empty.
std::string portAdvice(const PortFacts& facts);

// The command as this user can give it: "sudo usermod ...", "su -c '...'".
std::string asRoot(RootWay way, const std::string& command);

// The facts for path, after an open that failed with refusal. Reads the
// node's status, the password and group databases and PATH; raises nothing.
PortFacts gatherPortFacts(const std::string& path, const std::string& settingName, PortRefusal refusal);

}  // namespace frgcat
