// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frgcat run on the command line with no terminal of its own, for the forms
// that work without a screen: its words, the port, its output in files.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Harness.h"

extern char** environ;

namespace frgcat::e2e {

// Where the program's standard descriptors lead, when not to the usual.
struct Streams {
  std::string input = "/dev/null";
  std::string output;       // empty: a file of the run's own folder
  std::vector<int> closed;  // of 0, 1 and 2
  bool traced = true;       // false: no FRGCAT_TRACE, so no trace file takes a closed descriptor first
};

// frgcat started with these words on the port, its output in files.
class Frgcat {
 public:
  // The trace goes to a file of the run's own folder unless trace names one.
  Frgcat(const std::vector<std::string>& words, const std::string& port, const std::string& trace = {},
         const Streams& streams = {}) {
    std::vector<std::string> argv{frgcatBinary()};
    argv.insert(argv.end(), words.begin(), words.end());
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
      if (std::string(*e).rfind("FRGCAT_", 0) != 0) environment.emplace_back(*e);
    environment.push_back("FRGCAT_PORT=" + port);
    if (streams.traced) environment.push_back("FRGCAT_TRACE=" + (trace.empty() ? dir_.file("trace") : trace));
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = dir_.file("out"), err = dir_.file("err");
    const std::string output = streams.output.empty() ? out : streams.output;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, streams.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (const int fd : streams.closed) posix_spawn_file_actions_addclose(&actions, fd);
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) pid_ = -1;
  }
  ~Frgcat() {
    if (pid_ > 0 && !done_) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit status; -1 when it did not end within the time.
  int wait(int timeoutMs = 20000) {
    if (!done_ && pid_ > 0) {
      int raw = 0;
      if (!waitUntil([&] { return waitpid(pid_, &raw, WNOHANG) == pid_; }, timeoutMs)) return -1;
      done_ = true;
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    return status_;
  }
  pid_t pid() const { return pid_; }
  std::string out() const { return readFile(dir_.file("out")); }
  std::string err() const { return readFile(dir_.file("err")); }
  std::string trace() const { return readFile(dir_.file("trace")); }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  bool done_ = false;
  int status_ = -1;
};

}  // namespace frgcat::e2e
