// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "core/RunTimeError.h"
#include "core/TextFile.h"
#include "support/TempDir.h"

namespace frgcat {
namespace {

// Tests reading, checking, replacing and writing text files on a real file system. Each test
// builds its targets in a temporary folder of its own, calls the functions under test, then
// compares contents, permission bits and often the folder's whole list of names, where a leftover
// temporary file would show as one name too many. Failures are caught as exceptions and their text
// is compared with the system's own wording. Some tests change state the whole process shares,
// such as the umask, the working directory or descriptors 0 and 1, and put it back before they go
// on.
struct TextFileTest : ::testing::Test {
  testing::TempDir made{"frgcat-textfile"};
  // Initialised from made, so it has to stay declared after it: members are set up in declaration
  // order.
  std::filesystem::path folder{made.path()};
  std::string path(const char* name) const { return (folder / name).string(); }
  // Lists one level only, without going into subfolders. Names that begin with a dot are included,
  // so a hidden temporary file would be noticed too.
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      found.insert(entry.path().filename().string());
    return found;
  }
  // Follows a link to its target. The mask drops the file type and keeps the permission and set-id
  // bits: 0100640 gives 0640. If stat fails, the zeroed struct gives 0, which no test here
  // expects.
  static mode_t permissions(const std::string& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 07777;
  }
};

TEST_F(TextFileTest, ReplacesTheFileWholeAndKeepsItsPermissions) {
  const std::string plan = path("plan.csv");
  std::ofstream(plan) << "old\n";
  // Set outright, so that the check does not hang on the umask the test runs under, and unlike the
  // 0644 expected of the fresh file below.
  ASSERT_EQ(chmod(plan.c_str(), 0640), 0);
  replaceTextFile(plan, "new, longer text\n");
  EXPECT_EQ(readTextFile(plan), "new, longer text\n");
  EXPECT_EQ(permissions(plan), 0640u);

  // With a known umask the mode of a new file can be foretold: 0666 without 022 is 0644. The umask
  // belongs to the whole process, so the old one goes back before anything is checked.
  const mode_t mask = umask(022);
  replaceTextFile(path("fresh.csv"), "x");
  umask(mask);
  EXPECT_EQ(permissions(path("fresh.csv")), 0644u);
  EXPECT_EQ(names(), (std::set<std::string>{"plan.csv", "fresh.csv"}));
}

TEST_F(TextFileTest, AReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner to begin with";
  const std::string plan = path("plan.csv");
  std::ofstream(plan) << "old\n";
  ASSERT_EQ(chown(plan.c_str(), 65534, 65534), 0);  // nobody, nogroup
  ASSERT_EQ(chmod(plan.c_str(), 0640), 0);
  // The test runs as root here, so a new file put in the place of the old one would be root's.
  // Finding 65534 afterwards shows that owner and group were carried over.
  replaceTextFile(plan, "new\n");
  struct stat st {};
  ASSERT_EQ(stat(plan.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(readTextFile(plan), "new\n");
}

TEST_F(TextFileTest, TheTargetsOfAWriteAreCheckedBeforeAnythingIsSent) {
  std::ofstream(path("plan.csv")) << "x\n";
  ::mkdir(path("folder").c_str(), 0755);
  ::symlink("missing/x.csv", path("dangling").c_str());
  ::link(path("plan.csv").c_str(), path("hard.csv").c_str());
  // An empty reason means the target can be written. The dangling link is refused because the
  // folder it leads into is missing, not because it dangles: a link to a missing file in a folder
  // that exists is written through in a later test.
  const struct {
    std::string target, why;
  } cases[] = {
      {path("plan.csv"), ""},
      {path("new.csv"), ""},
      {"-", ""},
      {"/dev/null", ""},
      {path("missing/x.csv"), "No such file or directory"},
      {path("folder"), "Is a directory"},
      {path("plan.csv/x"), "Not a directory"},
      {path("dangling"), "No such file or directory"},
  };
  for (const auto& c : cases) EXPECT_EQ(unwritableReason(c.target), c.why) << c.target;
  // Two hard links are two names for one file, so comparing the paths as text would not find them
  // equal.
  EXPECT_TRUE(sameFile(path("plan.csv"), path("hard.csv")));
  EXPECT_TRUE(sameFile(path("plan.csv"), (folder / "." / "plan.csv").string()));
  // Nothing exists yet at new.csv, so there is no file to compare; the two paths have to be seen
  // to lead to the same place. The subfolder exists, which lets its \"..\" resolve.
  EXPECT_TRUE(sameFile(path("new.csv"), (folder / "folder" / ".." / "new.csv").string()));
  EXPECT_FALSE(sameFile(path("plan.csv"), path("new.csv")));
  EXPECT_EQ(names(), (std::set<std::string>{"plan.csv", "folder", "dangling", "hard.csv"})) << "nothing made";
}

TEST_F(TextFileTest, AFailureLeavesWhatWasThereAndNoTemporaryFile) {
  // The file inside shows that the folder is neither emptied nor removed on the way to the
  // failure.
  std::filesystem::create_directory(folder / "taken");
  std::ofstream(path("taken/inside")) << "kept\n";
  try {
    replaceTextFile(path("taken"), "text");  // a folder is not replaced by a file
    FAIL() << "no failure";
  } catch (const FileFailure& failure) {
    // rfind from position 0 asks whether the message starts with this text; the system's reason
    // after the colon is left open.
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

// What stands at the path stays what it was; only a regular file (at the end
// of a link, too) is replaced, and the link stays a link.
TEST_F(TextFileTest, EachKindOfTargetKeepsItsKind) {
  namespace fs = std::filesystem;
  // For each case arrange runs before the write and check after it, even when the write was
  // refused. What check needs from arrange, such as an open descriptor, travels in the two
  // captured variables below.
  struct Case {
    const char* name;
    // Makes the target in the folder; returns the path to write.
    std::function<std::string(TextFileTest&)> arrange;
    // What the folder and the target hold afterwards.
    std::function<void(TextFileTest&)> check;
    bool refused = false;
  };
  // A character device of the test's own: a pseudo-terminal, made raw so
  // that the text arrives on its other side as written.
  int master = -1;
  // Holds the device's path in the terminal case, and the number of the write end as digits in the
  // pipe case.
  std::string terminal;
  const Case cases[] = {
      {"a regular file",
       [](TextFileTest& t) {
         std::ofstream(t.path("plan.csv")) << "old\n";
         return t.path("plan.csv");
       },
       [](TextFileTest& t) {
         EXPECT_EQ(readTextFile(t.path("plan.csv")), "new\n");
         EXPECT_EQ(t.names(), std::set<std::string>{"plan.csv"});
       }},
      {"a symbolic link",
       [](TextFileTest& t) {
         fs::create_directory(t.folder / "kept");
         std::ofstream(t.path("kept/real.csv")) << "old\n";
         fs::create_symlink("kept/real.csv", t.folder / "link.csv");
         return t.path("link.csv");
       },
       [](TextFileTest& t) {
         EXPECT_TRUE(fs::is_symlink(t.folder / "link.csv"));
         EXPECT_EQ(readTextFile(t.path("kept/real.csv")), "new\n");
         EXPECT_EQ(t.names(), (std::set<std::string>{"kept", "link.csv"}));
         EXPECT_EQ(fs::directory_iterator(t.folder / "kept")->path().filename(), "real.csv");
       }},
      {"a dangling symbolic link",
       [](TextFileTest& t) {
         fs::create_symlink(t.path("real.csv"), t.folder / "link.csv");
         return t.path("link.csv");
       },
       [](TextFileTest& t) {
         EXPECT_TRUE(fs::is_symlink(t.folder / "link.csv"));
         // symlink_status does not follow links, so real.csv itself must be the regular file that
         // the write created.
         EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(t.folder / "real.csv")));
         EXPECT_EQ(readTextFile(t.path("real.csv")), "new\n");
       }},
      {"a character device",
       [&](TextFileTest&) {
         // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
         // process.
         master = posix_openpt(O_RDWR | O_NOCTTY);
         EXPECT_GE(master, 0);
         grantpt(master);
         unlockpt(master);
         terminal = ptsname(master);
         termios raw{};
         tcgetattr(master, &raw);
         // Without raw mode the terminal could turn the line end into two characters, and the read
         // in the check would get 5 bytes in place of 4.
         cfmakeraw(&raw);
         tcsetattr(master, TCSANOW, &raw);
         return terminal;
       },
       [&](TextFileTest&) {
         EXPECT_TRUE(fs::is_character_file(terminal));
         char got[16] = {};
         EXPECT_EQ(::read(master, got, sizeof got), 4);
         EXPECT_EQ(std::string(got), "new\n");
         ::close(master);
       }},
      {"a FIFO with a reader",
       [&](TextFileTest& t) {
         EXPECT_EQ(mkfifo(t.path("fifo").c_str(), 0600), 0);
         // Opened without blocking, as a plain open for reading would wait here for a writer that
         // only comes after arrange has returned.
         master = ::open(t.path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
         return t.path("fifo");
       },
       [&](TextFileTest& t) {
         EXPECT_TRUE(fs::is_fifo(t.folder / "fifo"));
         char got[16] = {};
         EXPECT_EQ(::read(master, got, sizeof got), 4);
         EXPECT_EQ(std::string(got), "new\n");
         ::close(master);
         EXPECT_EQ(t.names(), std::set<std::string>{"fifo"});
       }},
      {"a pipe by its descriptor, as /dev/stdout names one",
       [&](TextFileTest&) {
         int ends[2];
         EXPECT_EQ(pipe(ends), 0);
         master = ends[0];
         terminal = std::to_string(ends[1]);
         return "/proc/self/fd/" + terminal;
       },
       [&](TextFileTest& t) {
         ::close(std::stoi(terminal));
         char got[16] = {};
         EXPECT_EQ(::read(master, got, sizeof got), 4);
         EXPECT_EQ(std::string(got), "new\n");
         ::close(master);
         EXPECT_TRUE(t.names().empty());
       }},
      {"a socket with a listener",
       [&](TextFileTest& t) {
         master = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);  // no accept waits
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // One byte less than the field holds, so that the zeroed struct always leaves a
         // terminator behind the name.
         std::string("sock").copy(address.sun_path, sizeof address.sun_path - 1);
         // Bound from inside the folder, as its full path may be too long
         // for a socket address in a deep TMPDIR.
         const fs::path before = fs::current_path();
         fs::current_path(t.folder);
         EXPECT_EQ(::bind(master, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         fs::current_path(before);
         // The system completes a connection as soon as there is room in the backlog, so the write
         // can connect and send before the check gets round to accept.
         EXPECT_EQ(::listen(master, 1), 0);
         return t.path("sock");
       },
       [&](TextFileTest& t) {
         EXPECT_TRUE(fs::is_socket(t.folder / "sock"));
         const int peer = ::accept(master, nullptr, nullptr);
         EXPECT_GE(peer, 0);
         char got[16] = {};
         EXPECT_EQ(::read(peer, got, sizeof got), 4);
         EXPECT_EQ(std::string(got), "new\n");
         ::close(peer);
         ::close(master);
         EXPECT_EQ(t.names(), std::set<std::string>{"sock"});
       }},
      {"a folder",
       [](TextFileTest& t) {
         fs::create_directory(t.folder / "taken");
         return t.path("taken");
       },
       [](TextFileTest& t) {
         EXPECT_TRUE(fs::is_directory(t.folder / "taken"));
         EXPECT_EQ(t.names(), std::set<std::string>{"taken"});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty folder, so names() shows what that case alone has left.
    fs::remove_all(folder);
    fs::create_directory(folder);
    const std::string target = c.arrange(*this);
    try {
      // Nobody reads until check runs on this same thread, so the text must fit in what a pipe, a
      // terminal or a socket buffers. Its 4 bytes do.
      writeTextFile(target, "new\n");
      EXPECT_FALSE(c.refused);
    } catch (const FileFailure& failure) {
      EXPECT_TRUE(c.refused) << failure.what();
      EXPECT_EQ(std::string(failure.what()), "cannot write " + target + ": Is a directory");
    }
    c.check(*this);
  }
}

TEST_F(TextFileTest, AReadIsBoundedAndEndsOnAStopWhileAFifoKeepsItWaiting) {
  const std::string big = path("big");
  std::ofstream(big) << std::string(1024 * 1024, 'x');
  // The limit itself is still allowed: 1048576 bytes pass, and the one byte appended next makes
  // 1048577 and fails. The empty second value means that no stop is asked for.
  EXPECT_EQ(readTextFile(big, {1024 * 1024, {}}).size(), 1024u * 1024u);
  std::ofstream(big, std::ios::app) << 'x';
  try {
    readTextFile(big, {1024 * 1024, {}});
    FAIL() << "no failure";
  } catch (const FileTooLarge& failure) {
    EXPECT_EQ(std::string(failure.what()), big + ": larger than 1 MiB");
  }

  // A writer that never writes nor closes: the read waits until the stop.
  const std::string fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // On Linux, opening a FIFO for both reading and writing does not wait for another side. It also
  // makes the test a writer, so the read meets no end of file while this descriptor is open.
  const int writer = ::open(fifo.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  int looks = 0;
  // Answers 0, for no stop, on the first two calls and a signal number on the third; that number
  // comes back in StopRequested.
  const auto stopOnTheThirdLook = [&looks] { return ++looks >= 3 ? SIGQUIT : 0; };
  int stoppedBy = 0;
  try {
    readTextFile(fifo, {1024, stopOnTheThirdLook});
  } catch (const StopRequested& stop) {
    stoppedBy = stop.signal;
  }
  EXPECT_EQ(stoppedBy, SIGQUIT);
  // Exactly three: the read asks again while it waits, and no more once it has been told to stop.
  EXPECT_EQ(looks, 3);
  ::close(writer);
}

TEST_F(TextFileTest, DashIsStandardInputAndOutput) {
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  const int savedInput = dup(STDIN_FILENO);
  dup2(input[0], STDIN_FILENO);
  ::close(input[0]);
  // Twelve bytes fit in the pipe, so this does not wait for a reader. Closing the write end
  // afterwards gives the read its end of file; with it open the read would go on waiting.
  ASSERT_EQ(::write(input[1], "from a pipe\n", 12), 12);
  ::close(input[1]);
  const std::string read = readTextFile("-");
  dup2(savedInput, STDIN_FILENO);
  ::close(savedInput);
  EXPECT_EQ(read, "from a pipe\n");

  const int savedOutput = dup(STDOUT_FILENO);
  // Opening this device works, but each write to it fails for want of space, so the failure can
  // only come from the writing.
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  dup2(full, STDOUT_FILENO);
  ::close(full);
  // Kept for later instead of checked in the handler: while descriptor 1 leads to the full device,
  // a message from the test framework would be lost there.
  std::string problem;
  try {
    writeTextFile("-", "text\n");
  } catch (const FileFailure& failure) {
    problem = failure.what();
  }
  dup2(savedOutput, STDOUT_FILENO);
  ::close(savedOutput);
  EXPECT_EQ(problem, "standard output: No space left on device");
  EXPECT_TRUE(names().empty());
}

}  // namespace
}  // namespace frgcat
