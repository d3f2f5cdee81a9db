// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "link/PortHolder.h"
#include "support/TempDir.h"

namespace frgcat {
namespace {

class PortHolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port = dir + "/port";
    std::ofstream(port) << "";
  }
  void TearDown() override {
    if (child > 0) {
      ::kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  }

  testing::TempDir made{"frgcat-holder"};
  std::string dir = made.path();
  std::string port;
  pid_t child = -1;
};

TEST_F(PortHolderTest, NoneSeenSaysHowToLook) {
  EXPECT_EQ(heldBy(port), "held by another program (try: fuser -v " + port + ")");
  EXPECT_EQ(heldBy(dir + "/gone"), "held by another program (try: fuser -v " + dir + "/gone)");
}

// Open without a lock (as a program in exclusive mode holds it): found among
// this user's processes by what their descriptors lead to.
TEST_F(PortHolderTest, AProcessWithThePortOpenIsNamed) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::freopen(port.c_str(), "r", stdin);
    ::close(ready[0]);
    ::close(ready[1]);  // the port is open: the parent may look
    execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 0);
  ::close(ready[0]);
  // The child may not have exec'd yet: its name is then still the test's.
  std::string said;
  for (int tries = 0; tries < 100; ++tries) {
    said = heldBy(port);
    if (said.rfind("held by sleep ", 0) == 0) break;
    usleep(20000);
  }
  EXPECT_EQ(said, "held by sleep (pid " + std::to_string(child) + ")");
}

}  // namespace
}  // namespace frgcat
