// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "memory/TextFile.h"

namespace frgcat {
namespace {

// Exercises replaceTextFile and readTextFile on a real folder made for one test and removed after
// it. The tests write a file, replace it or make the replacement fail, then look at its text, its
// permission bits and the names left in the folder. SetUp has to succeed before path() and names()
// mean anything, and comparing names() with an exact set is what shows up a stray temporary file.
struct TextFileTest : ::testing::Test {
  std::filesystem::path folder;
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "frgcat-textfile.XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so folder can be taken from pattern
    // only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string path(const char* name) const { return (folder / name).string(); }
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      found.insert(entry.path().filename().string());
    return found;
  }
  static mode_t permissions(const std::string& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 07777;
  }
};

TEST_F(TextFileTest, ReplacesTheFileWholeAndKeepsItsPermissions) {
  const std::string plan = path("plan.csv");
  std::ofstream(plan) << "old\n";
  ASSERT_EQ(chmod(plan.c_str(), 0640), 0);
  replaceTextFile(plan, "new, longer text\n");
  EXPECT_EQ(readTextFile(plan), "new, longer text\n");
  EXPECT_EQ(permissions(plan), 0640u);

  // The mask belongs to the whole process, so it is put back before any check. With 022 a new file
  // gets 0666 & ~022 = 0644.
  const mode_t mask = umask(022);
  replaceTextFile(path("fresh.csv"), "x");
  umask(mask);
  EXPECT_EQ(permissions(path("fresh.csv")), 0644u);
  EXPECT_EQ(names(), (std::set<std::string>{"plan.csv", "fresh.csv"}));
}

TEST_F(TextFileTest, AFailureLeavesWhatWasThereAndNoTemporaryFile) {
  std::filesystem::create_directory(folder / "taken");
  std::ofstream(path("taken/inside")) << "kept\n";
  try {
    replaceTextFile(path("taken"), "text");  // a folder is not replaced by a file
    FAIL() << "no failure";
  } catch (const FileFailure& failure) {
    // rfind from position 0 is a prefix test: the system's reason after the colon is left open.
    EXPECT_EQ(std::string(failure.what()).rfind("cannot write " + path("taken") + ": ", 0), 0u) << failure.what();
  }
  EXPECT_EQ(readTextFile(path("taken/inside")), "kept\n");
  EXPECT_EQ(names(), std::set<std::string>{"taken"});

  EXPECT_THROW(replaceTextFile(path("missing/plan.csv"), "text"), FileFailure);
  try {
    readTextFile(path("none.csv"));
    FAIL() << "no failure";
  } catch (const FileFailure& failure) {
    EXPECT_EQ(std::string(failure.what()), "cannot read " + path("none.csv") + ": No such file or directory");
  }
}

}  // namespace
}  // namespace frgcat
