// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the real frgcat in a real terminal emulator (tmux, 80x25) against the
// virtual receiver on a pseudo-terminal, and reads back what the operator sees.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace frgcat::e2e {

struct ShownCell {
  std::string character = " ";  // UTF-8
  int foreground = -1;          // PC colour number, -1 for the terminal's default
  int background = -1;
};

// One capture-pane -e of the 80x25 pane, parsed into cells.
class Capture {
 public:
  explicit Capture(const std::string& escaped);
  // Row 1-25 as 80 characters (trailing blanks kept).
  std::string row(int row) const;
  // Columns first..last (1-based, inclusive) of a row.
  std::string text(int row, int first, int last) const;
  const ShownCell& cell(int row, int column) const;
  // True when every cell of the row has this background.
  bool rowBackground(int row, int background) const;
  std::string dump() const;

 private:
  std::vector<std::vector<ShownCell>> cells_;
};

struct CursorState {
  int row;     // 1-based
  int column;  // 1-based
  bool visible;
};

// Where temporary folders go: TMPDIR, else /tmp.
std::string tempRoot();

// A temporary folder removed at the end, under tempRoot(), unless the test
// has failed: then it is kept, and the last lines of its "log" (the virtual
// receiver's) and "trace" go to standard error. One that other users must
// enter lies under /tmp instead when TMPDIR is closed to them.
class TempDir {
 public:
  using Reach = testing::TempDir::Reach;
  explicit TempDir(Reach reach = Reach::Owner) : folder_("frgcat-e2e", reach) {}
  ~TempDir();
  const std::string& path() const { return folder_.path(); }
  std::string file(const std::string& name) const { return folder_.file(name); }

 private:
  testing::TempDir folder_;
};

std::string readFile(const std::string& path);
// Polls until the predicate holds; false after timeoutMs.
bool waitUntil(const std::function<bool()>& predicate, int timeoutMs);

// A shell command line run to its end: what it wrote on standard output and
// its wait status.
struct CommandRun {
  std::string output;
  int status;
};
CommandRun runCommand(const std::string& line);

// The virtual receiver, started with its own pseudo-terminal.
class Simulator {
 public:
  // The port is a symlink at portPath, or in a folder of its own when empty.
  explicit Simulator(const std::vector<std::string>& arguments = {}, const std::string& portPath = "");
  ~Simulator();
  const std::string& port() const { return port_; }
  // The pseudo-terminal the port's symlink leads to ("/dev/pts/N").
  std::string device() const;
  std::string log() const;
  // The receiver's state file as key -> value (first word -> rest of line).
  std::map<std::string, std::string> state() const;
  // Frames received, each as its hex bytes ("00 00 00 00 10"), in order.
  std::vector<std::string> frames() const;
  void stop();
  pid_t pid() const { return pid_; }

 private:
  TempDir dir_;
  std::string port_;
  pid_t pid_ = -1;
};

// The operator at the receiver's front panel, as a frame on its line: the
// simulator acts on it as on any other; waits until the state file shows
// key as value.
void operate(const Simulator& sim, const std::vector<std::uint8_t>& frame, const std::string& key,
             const std::string& value);

// The operator at the panel by way of the simulator's control FIFO (its
// --control): one line, such as "7050.00", "meter 0x80" or "lock on". Unlike
// operate(), it needs no second opening of the port, which the exclusive
// mode of a program holding it refuses to all but root.
void writeControl(const std::string& fifo, const std::string& line);

// frgcat in tmux. The program runs under a small shell wrapper that records
// stty -g before and after and the exit status, then keeps the pane open so the
// last screen can still be read.
class Session {
 public:
  // The launcher, when given, is put before the program's command line (for
  // example "setpriv --reuid=65534 ..." to run it as another user); it must
  // exec the program so that the pid stays the same.
  // The program, when given, runs in place of frgcatBinary(); the pane is
  // 80 columns and this many rows.
  explicit Session(const std::map<std::string, std::string>& environment, const std::string& arguments = "",
                   const std::string& launcher = "", const std::string& program = "", int rows = 25);
  ~Session();

  void keys(const std::vector<std::string>& tmuxKeys);  // send-keys names: "Enter", "F1", "Up"
  void type(const std::string& literal);                // send-keys -l, one character at a time
  // Steps in order: each typed literally, or sent as a tmux key name when it
  // is in braces ("{Enter}").
  void play(const std::vector<std::string>& steps);
  // Raw bytes as typed (send-keys -H), in chunks; any value 0 to 255.
  void sendBytes(const std::vector<std::uint8_t>& bytes);
  // Bytes typed and not yet read by the program (the pane's input queue);
  // -1 when it cannot be told.
  int pendingInput() const;
  Capture capture() const;
  CursorState cursor() const;
  // Waits until a capture satisfies the predicate; the last capture is kept.
  bool waitFor(const std::function<bool(const Capture&)>& predicate, int timeoutMs = 5000);
  bool waitForText(int row, const std::string& text, int timeoutMs = 5000);
  // At the main screen: types "5" and waits for the mode dialogue it opens.
  // The menu reads that key only after every key typed before it was acted
  // on, and opening the dialogue sends nothing; a key that is none of its
  // choices ("3") closes it again with nothing sent.
  bool everyKeyActedOn(int timeoutMs = 5000);
  bool exited() const;
  bool waitExit(int timeoutMs = 5000);
  // Types literal again and again until the program has exited; false when it
  // has not within timeoutMs. For the closing pause, which throws away what
  // was typed before its text showed and then ends at one key.
  bool typeUntilExit(const std::string& literal, int timeoutMs = 5000);
  int exitStatus() const;
  // Bells the terminal has sounded so far.
  int bells() const;
  std::string sttyBefore() const;
  std::string sttyAfter() const;
  pid_t programPid() const;
  // True while the program's process exists and is not a zombie.
  bool programRunning() const;
  // Where the program's open descriptors lead (readlink of /proc/PID/fd/*).
  std::vector<std::string> programFiles() const;
  // CPU time (user+system) of the program so far, in clock ticks.
  long cpuTicks() const;
  void resize(int columns, int rows);
  void kill();  // the whole tmux server: the terminal goes away
  const Capture& last() const { return last_; }
  std::string tmux(const std::string& arguments) const;

 private:
  TempDir dir_;
  std::string socket_;
  Capture last_{""};
};

// The main screen: the band's "Frequency: " on row 22.
bool atMenu(const Capture& c);
// The trap's picture: the number between blanks on row 23, "? " below it.
bool showsTrap(const Capture& c, const std::string& number);

// The binaries under test.
std::string frgcatBinary();
std::string simBinary();

// Another user (65534, nobody) to run frgcat as. Switching users takes root
// and a setpriv that may switch here: why it cannot be done, or "" when it can.
std::string whyNoOtherUser();

// frgcat as the other user: a copy of the binary in a folder that user can
// enter (the build may lie in a folder only its owner enters), and the
// launcher that runs it as them. Needs whyNoOtherUser() to be "".
class OtherUser {
 public:
  OtherUser();
  const std::string& program() const { return program_; }
  static std::string launcher();

 private:
  TempDir dir_{TempDir::Reach::Everyone};
  std::string program_;
};

}  // namespace frgcat::e2e
