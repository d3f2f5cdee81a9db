// SPDX-License-Identifier: GPL-3.0-or-later
#include "Harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Gives the end-to-end cases two kinds of child process and the means to watch them: a Simulator
// started with posix_spawn, and a Session that runs frgcat inside a tmux server of its own. Keys
// go in through tmux send-keys; the screen comes back through capture-pane and is parsed by
// Capture into 25 rows of 80 cells. The rest passes through files in each object's folder, such as
// the receiver's log and state or the program's pid and exit status. Both children run at their
// own pace, so results are polled for with waitUntil.
extern char** environ;

namespace frgcat::e2e {

namespace {

// Wraps text as one shell word. A quote inside closes the string, adds an escaped quote and
// reopens it: it's becomes 'it'\''s'. The result can be quoted again, once for each shell it has
// to pass through, as the Session constructor does.
std::string quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

// Drops the exit status, so a command that fails is seen only by what it printed.
std::string run(const std::string& command) { return runCommand(command).output; }

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ANSI colour index (0-7) to the PC number of the same colour.
int pcFromAnsi(int ansi) {
  // ANSI counts red as 1 and blue as 4, the PC the other way round, so those two bits change
  // places: cyan goes from 6 to 3, red from 1 to 4, and green stays 2.
  static const int table[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return table[ansi & 7];
}

// Together with the process id this keeps tmux socket names apart, both between sessions of one
// run and between test processes running side by side.
std::atomic<int> gCounter{0};

// The supplementary groups are cleared because any that were kept would still grant access to
// files by group.
constexpr const char* kAsOtherUser = "setpriv --reuid=65534 --regid=65534 --clear-groups";

// tmux keeps its servers' sockets under TMUX_TMPDIR, else /tmp: put them under
// TMPDIR too, where the socket's path still fits a socket address.
[[maybe_unused]] const bool gTmuxUnderTempRoot = [] {
  // Runs during static initialisation, before any Session can start tmux. A TMUX_TMPDIR already
  // set is respected, and with a root longer than 60 characters the variable stays unset.
  const std::string root = tempRoot();
  if (std::getenv("TMUX_TMPDIR") == nullptr && root.size() <= 60) setenv("TMUX_TMPDIR", root.c_str(), 0);
  return true;
}();

}  // namespace

// One pass over the capture, with row and column counted from 0 here although the accessors count
// from 1. The colours carry over from cell to cell and across line ends until a sequence changes
// them; -1 stands for the terminal's default. Cells the text doesn't reach keep their initial
// value.
Capture::Capture(const std::string& escaped) : cells_(25, std::vector<ShownCell>(80)) {
  int row = 0, column = 0, foreground = -1, background = -1;
  std::size_t i = 0;
  while (i < escaped.size() && row < 25) {
    const unsigned char c = static_cast<unsigned char>(escaped[i]);
    if (c == 0x1b && i + 1 < escaped.size() && escaped[i + 1] == '[') {
      // A control sequence ends at its first byte from 0x40 to 0x7e. Only those ending in 'm' set
      // colours; others are skipped whole.
      std::size_t end = i + 2;
      while (end < escaped.size() && !(escaped[end] >= 0x40 && escaped[end] <= 0x7e)) ++end;
      if (end < escaped.size() && escaped[end] == 'm') {
        std::vector<int> codes;
        std::stringstream parameters(escaped.substr(i + 2, end - i - 2));
        std::string code;
        while (std::getline(parameters, code, ';')) codes.push_back(code.empty() ? 0 : std::atoi(code.c_str()));
        // A sequence without parameters means reset, the same as code 0.
        if (codes.empty()) codes.push_back(0);
        for (std::size_t k = 0; k < codes.size(); ++k) {
          const int v = codes[k];
          if (v == 0) foreground = background = -1;
          else if (v >= 30 && v <= 37) foreground = pcFromAnsi(v - 30);
          else if (v >= 90 && v <= 97) foreground = pcFromAnsi(v - 90) + 8;
          else if (v == 39) foreground = -1;
          else if (v >= 40 && v <= 47) background = pcFromAnsi(v - 40);
          else if (v >= 100 && v <= 107) background = pcFromAnsi(v - 100) + 8;
          else if (v == 49) background = -1;
          else if ((v == 38 || v == 48) && k + 2 < codes.size() && codes[k + 1] == 5) {
            // The first 16 palette entries are the plain and bright colours and get PC numbers: 14
            // becomes pcFromAnsi(6) + 8 = 11. Entries from 16 up keep their own number.
            const int n = codes[k + 2];
            const int pc = n < 8 ? pcFromAnsi(n) : n < 16 ? pcFromAnsi(n - 8) + 8 : n;
            (v == 38 ? foreground : background) = pc;
            // Steps over the 5 and the colour number; otherwise the 31 in 38;5;31 would be read
            // again as a plain red foreground.
            k += 2;
          }
        }
      }
      // For a sequence cut off by the end of the text this lands past the end, which stops the
      // outer loop.
      i = end + 1;
      continue;
    }
    if (c == '\n') {
      ++row;
      column = 0;
      ++i;
      continue;
    }
    // The lead byte of a UTF-8 character gives its length, so a block character of three bytes
    // fills one cell. Each character counts as one column.
    std::size_t length = 1;
    if (c >= 0xF0) length = 4;
    else if (c >= 0xE0) length = 3;
    else if (c >= 0xC0) length = 2;
    if (column < 80) {
      ShownCell& cell = cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      cell.character = escaped.substr(i, length);
      cell.foreground = foreground;
      cell.background = background;
    }
    ++column;
    i += length;
  }
}

std::string Capture::row(int r) const { return text(r, 1, 80); }

// Both ends are included. The result is UTF-8 and can hold more bytes than columns, so compare it
// with whole strings instead of by length.
std::string Capture::text(int r, int first, int last) const {
  std::string out;
  for (int col = first; col <= last; ++col) out += cell(r, col).character;
  return out;
}

// Row and column count from 1. at() throws for anything outside the screen, including 0, which
// wraps to a huge index.
const ShownCell& Capture::cell(int r, int column) const {
  return cells_.at(static_cast<std::size_t>(r - 1)).at(static_cast<std::size_t>(column - 1));
}

bool Capture::rowBackground(int r, int background) const {
  for (int col = 1; col <= 80; ++col)
    if (cell(r, col).background != background) return false;
  return true;
}

std::string Capture::dump() const {
  std::string out;
  for (int r = 1; r <= 25; ++r) {
    char label[8];
    std::snprintf(label, sizeof label, "%2d|", r);
    out += label + row(r) + "|\n";
  }
  return out;
}

std::string tempRoot() { return testing::TempDir::root(); }

namespace {

// The last lines of a file, for a failure's report.
std::string tail(const std::string& path, std::size_t lines) {
  const std::string text = readFile(path);
  std::size_t start = text.size();
  if (start > 0 && text[start - 1] == '\n') --start;  // the last line's own end
  // Walks back to the newline before the wanted lines: for "a\nb\nc\n" and 2 it stops after "a\n"
  // and returns "b\nc\n". With fewer lines than asked for, it reaches 0 and the whole text is
  // returned.
  for (std::size_t seen = 0; start > 0; --start)
    if (text[start - 1] == '\n' && ++seen == lines) break;
  return text.substr(start);
}

}  // namespace

// A case that failed keeps its folder and shows the virtual receiver's log and
// the trace, so that a failure seen once under load can still be read.
TempDir::~TempDir() {
  // Runs for each folder of a failed case, so one failure can report several: the case's own, the
  // receiver's and the session's.
  if (!::testing::Test::HasFailure()) return;
  folder_.keep();
  std::string report = "kept for the failure: " + path() + "\n";
  for (const char* name : {"log", "trace"}) {
    struct stat st {};
    // A folder need not hold both files; a missing one is left out of the report.
    if (stat(file(name).c_str(), &st) != 0) continue;
    report += "--- the last lines of " + file(name) + "\n" + tail(file(name), 40);
    if (report.back() != '\n') report += '\n';
  }
  std::fputs(report.c_str(), stderr);
}

CommandRun runCommand(const std::string& line) {
  CommandRun run{"", -1};
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("popen failed: " + line);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  // This is the raw wait status, so callers need WEXITSTATUS to get the exit code.
  run.status = pclose(pipe);
  return run;
}

// A file that can't be opened gives an empty string, the same as an empty file; programPid() and
// the polling callers count on that.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The predicate runs at least once, even with a timeout of 0, and is tried before the deadline is
// looked at. A slow predicate is not interrupted, so the wait can overrun by one call.
bool waitUntil(const std::function<bool()>& predicate, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (predicate()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    sleepMs(20);
  }
}

// Sends a frame to the receiver through its port, without frgcat. A failed ASSERT returns from
// this function only, and the calling case goes on.
void operate(const Simulator& sim, const std::vector<std::uint8_t>& frame, const std::string& key,
             const std::string& value) {
  const int fd = ::open(sim.port().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios t{};
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  cfmakeraw(&t);
  t.c_cflag |= CSTOPB | CLOCAL;
  cfsetispeed(&t, B4800);
  cfsetospeed(&t, B4800);
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
  ASSERT_EQ(::write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
  // state() reads the file anew on each try, so this passes only once the receiver has written the
  // new value.
  EXPECT_TRUE(waitUntil([&] { return sim.state()[key] == value; }, 3000)) << key << " " << sim.state()[key];
  ::close(fd);
}

void writeControl(const std::string& fifo, const std::string& line) {
  // Opening a fifo for writing without blocking fails at once when nobody reads it, where a plain
  // open would hang the test.
  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0) << "no reader on " << fifo;
  const std::string text = line + "\n";
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

bool atMenu(const Capture& c) { return c.text(22, 30, 40) == "Frequency: "; }

// The number must stand between single spaces from column 1: for "13", columns 1 to 4 must read "
// 13 ".
bool showsTrap(const Capture& c, const std::string& number) {
  return c.text(23, 1, static_cast<int>(number.size()) + 2) == " " + number + " " && c.text(24, 1, 2) == "? ";
}

std::string frgcatBinary() { return FRGCAT_BINARY; }
std::string simBinary() { return FRGCAT_SIM_BINARY; }

std::string whyNoOtherUser() {
  // Worked out once per process. An empty string means that switching works; anything else is the
  // reason it does not.
  static const std::string why = []() -> std::string {
    if (geteuid() != 0) return "switching to user 65534 needs root; this runs as user " + std::to_string(geteuid());
    // run() gives no status, so the echo reports success; any warning printed before it also makes
    // the comparison fail.
    std::string said = run(std::string(kAsOtherUser) + " true 2>&1 && echo switched");
    if (said == "switched\n") return "";
    while (!said.empty() && said.back() == '\n') said.pop_back();
    return "setpriv cannot switch to user 65534 here: " + (said.empty() ? std::string("it failed") : said);
  }();
  return why;
}

OtherUser::OtherUser() : program_(dir_.file("frgcat")) {
  namespace fs = std::filesystem;
  fs::copy_file(frgcatBinary(), program_);
  // Mode 0755: the other user can read and run the copy but not change it.
  fs::permissions(program_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
}

std::string OtherUser::launcher() { return kAsOtherUser; }

Simulator::Simulator(const std::vector<std::string>& arguments, const std::string& portPath) {
  port_ = portPath.empty() ? dir_.file("port") : portPath;
  std::vector<std::string> argv{simBinary(), "--link", port_, "--log", dir_.file("log"), "--state", dir_.file("state")};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // The pointers refer into argv's strings, so they are taken only after the last insert, which
  // may move them.
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = dir_.file("stdout");
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the opening of standard output. Sharing one descriptor also shares the file
  // offset, so the two streams don't overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const int rc = posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  struct stat st {};
  // stat follows the link, so the port counts as made only when the link's target exists too.
  if (!waitUntil([&] { return stat(port_.c_str(), &st) == 0; }, 5000))
    throw std::runtime_error("the virtual receiver did not make its port: " + readFile(out));
}

Simulator::~Simulator() { stop(); }

void Simulator::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  // A receiver halted with SIGSTOP does not act on SIGTERM until it is continued; after 3 s
  // SIGKILL ends it even so. Both branches reap the child, and clearing pid_ makes a second stop()
  // do nothing.
  if (!waitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 3000)) {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  pid_ = -1;
}

std::string Simulator::device() const {
  char target[4096];
  const ssize_t n = readlink(port_.c_str(), target, sizeof target - 1);
  // readlink adds no terminating zero, so the length comes from its result. A port that is not a
  // link gives an empty string.
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

std::string Simulator::log() const { return readFile(dir_.file("log")); }

std::map<std::string, std::string> Simulator::state() const {
  std::map<std::string, std::string> values;
  std::stringstream in(readFile(dir_.file("state")));
  std::string line;
  while (std::getline(in, line)) {
    auto space = line.find(' ');
    // "memory 5 941500 4": one key a channel, "memory 5".
    if (line.rfind("memory ", 0) == 0) space = line.find(' ', space + 1);
    // A line without a separator becomes a key with an empty value. When other keys repeat,
    // emplace keeps the first value.
    if (space == std::string::npos) values[line] = "";
    else values.emplace(line.substr(0, space), line.substr(space + 1));
  }
  return values;
}

std::vector<std::string> Simulator::frames() const {
  std::vector<std::string> frames;
  std::stringstream in(log());
  std::string line;
  while (std::getline(in, line)) {
    const auto at = line.find(" rx ");
    // Five bytes in hex with four spaces make 14 characters. A shorter line, such as one still
    // being written, is passed over.
    if (at == std::string::npos || line.size() < at + 4 + 14) continue;
    frames.push_back(line.substr(at + 4, 14));
  }
  return frames;
}

Session::Session(const std::map<std::string, std::string>& environment, const std::string& arguments,
                 const std::string& launcher, const std::string& program, int rows) {
  socket_ = "frgcat-e2e-" + std::to_string(getpid()) + "-" + std::to_string(gCounter++);
  const std::string config = dir_.file("tmux.conf");
  // The status line is off so that the program gets every row, and escape-time 0 stops tmux from
  // holding back an Escape key. Each bell appends one line to the file that bells() counts.
  std::ofstream(config) << "set -g status off\nset -g default-terminal xterm-256color\n"
                           "set -g escape-time 0\nset -g history-limit 0\n"
                           "set -g monitor-bell on\nset -g bell-action any\n"
                           "set-hook -g alert-bell \"run-shell \\\"echo bell >> "
                        << dir_.file("bells") << "\\\"\"\n";
  std::string env;
  for (const auto& [name, value] : environment) env += " " + name + "=" + quote(value);
  // The shell notes its own pid and then turns into the program through exec; env and setpriv exec
  // as well, so the number stays that of frgcat.
  const std::string inner = "echo $$ > " + quote(dir_.file("pid")) + "; exec " +
                            (launcher.empty() ? "" : launcher + " ") + "env" + env + " " +
                            quote(program.empty() ? frgcatBinary() : program) + " " + arguments;
  // The status is written under another name and moved into place last. Once exited() sees it,
  // both the status and the terminal settings taken afterwards are complete. The closing sleep
  // keeps the pane open so that the final screen can still be captured.
  const std::string wrapper = "stty -g > " + quote(dir_.file("before")) + "; sh -c " + quote(inner) + "; echo $? > " +
                              quote(dir_.file("status.tmp")) + "; stty -g > " + quote(dir_.file("after")) + "; mv " +
                              quote(dir_.file("status.tmp")) + " " + quote(dir_.file("status")) + "; exec sleep 3600";
  run("tmux -L " + socket_ + " -f " + quote(config) + " new-session -d -x 80 -y " + std::to_string(rows) + " -s main " +
      quote("bash -c " + quote(wrapper)));
}

Session::~Session() {
  run("tmux -L " + socket_ + " kill-server 2>/dev/null");
  // Losing the terminal may not end the program, so it is looked up and killed if it is still
  // there.
  const pid_t pid = programPid();
  if (pid > 0 && ::kill(pid, 0) == 0) ::kill(pid, SIGKILL);
}

// Errors are discarded: with the server gone the answer is empty, a capture is blank, and waits on
// the screen run into their timeout.
std::string Session::tmux(const std::string& arguments) const {
  return run("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void Session::keys(const std::vector<std::string>& tmuxKeys) {
  for (const std::string& key : tmuxKeys) tmux("send-keys -t main " + key);
}

void Session::type(const std::string& literal) {
  // With -l tmux takes the character as it is and not as a key name; keys() is the way to send
  // names such as Enter.
  for (char c : literal) tmux("send-keys -t main -l " + quote(std::string(1, c)));
}

void Session::sendBytes(const std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t kChunk = 512;  // one tmux command line each
  // 1300 bytes go out as 512, 512 and 276, in order.
  for (std::size_t first = 0; first < bytes.size(); first += kChunk) {
    std::string hex;
    for (std::size_t i = first; i < std::min(bytes.size(), first + kChunk); ++i) {
      char word[4];
      std::snprintf(word, sizeof word, " %02x", bytes[i]);
      hex += word;
    }
    tmux("send-keys -t main -H" + hex);
  }
}

void Session::play(const std::vector<std::string>& steps) {
  for (const std::string& step : steps) {
    // "{Enter}" is sent as the key Enter; a lone "{" or "{}" is too short for a name and is typed
    // as text.
    if (step.size() > 2 && step.front() == '{') keys({step.substr(1, step.size() - 2)});
    else type(step);
  }
}

int Session::pendingInput() const {
  std::string tty = tmux("display-message -p -t main '#{pane_tty}'");
  while (!tty.empty() && (tty.back() == '\n' || tty.back() == ' ')) tty.pop_back();
  const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  int pending = 0;
  // Asks how many bytes wait unread in the pane's terminal without taking any. The answer is -1
  // when the terminal can't be opened or asked.
  const int rc = ioctl(fd, FIONREAD, &pending);
  close(fd);
  return rc == 0 ? pending : -1;
}

// -e keeps the colour sequences and -N the trailing spaces, without which the ends of rows would
// lose their cells.
Capture Session::capture() const { return Capture(tmux("capture-pane -p -e -N -t main")); }

CursorState Session::cursor() const {
  std::stringstream in(tmux("display-message -p -t main '#{cursor_x} #{cursor_y} #{cursor_flag}'"));
  int x = 0, y = 0, flag = 0;
  in >> x >> y >> flag;
  // tmux counts from 0, the cells of Capture from 1.
  return {y + 1, x + 1, flag != 0};
}

bool Session::waitFor(const std::function<bool(const Capture&)>& predicate, int timeoutMs) {
  return waitUntil(
      [&] {
        // Each try is stored, so after a timeout last() shows the screen that failed to match.
        last_ = capture();
        return predicate(last_);
      },
      timeoutMs);
}

bool Session::waitForText(int row, const std::string& text, int timeoutMs) {
  return waitFor([&](const Capture& c) { return c.row(row).find(text) != std::string::npos; }, timeoutMs);
}

// Keys are read in order, so once the mode dialogue opened by this 5 appears, those typed before
// it have been dealt with. It has to be called where 5 opens that dialogue, and it leaves the
// dialogue open.
bool Session::everyKeyActedOn(int timeoutMs) {
  type("5");
  return waitForText(22, "4 LSB  5] USB", timeoutMs);
}

bool Session::exited() const {
  struct stat st {};
  return stat(dir_.file("status").c_str(), &st) == 0;
}

bool Session::waitExit(int timeoutMs) {
  return waitUntil([&] { return exited(); }, timeoutMs);
}

// Types the text again about every 100 ms until the program ends, so it suits only keys that do no
// harm when repeated.
bool Session::typeUntilExit(const std::string& literal, int timeoutMs) {
  constexpr int kTryEveryMs = 100;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    type(literal);
    if (waitExit(kTryEveryMs)) return true;
  }
  return exited();
}

int Session::bells() const {
  const std::string text = readFile(dir_.file("bells"));
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Gives 0 as well while no status file exists, so wait for the exit first.
int Session::exitStatus() const { return std::atoi(readFile(dir_.file("status")).c_str()); }
std::string Session::sttyBefore() const { return readFile(dir_.file("before")); }
std::string Session::sttyAfter() const { return readFile(dir_.file("after")); }

pid_t Session::programPid() const {
  const std::string text = readFile(dir_.file("pid"));
  return text.empty() ? -1 : static_cast<pid_t>(std::atol(text.c_str()));
}

bool Session::programRunning() const {
  const pid_t pid = programPid();
  if (pid <= 0) return false;
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name stands in brackets and may itself contain spaces or brackets, so the last ')'
  // is the reliable mark; the state letter is two characters on.
  const auto close = stat.rfind(')');
  // Reparented to a parent that does not reap, an ended program stays a zombie.
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

std::vector<std::string> Session::programFiles() const {
  std::vector<std::string> files;
  const std::string folder = "/proc/" + std::to_string(programPid()) + "/fd";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return files;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    char target[4096];
    const ssize_t n = readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    // A descriptor closed between the listing and this readlink is simply left out.
    if (n > 0) files.emplace_back(target, static_cast<std::size_t>(n));
  }
  closedir(dir);
  return files;
}

long Session::cpuTicks() const {
  const std::string stat = readFile("/proc/" + std::to_string(programPid()) + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::stringstream in(stat.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  // The first word after the ')' is field 3 of the stat line, so counting starts there; fields 14
  // and 15 are user and system time in clock ticks.
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

void Session::resize(int columns, int rows) {
  tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

// Takes the terminal away from under the program, unlike an exit by key; the wrapper's shell loses
// it too.
void Session::kill() { tmux("kill-server"); }

}  // namespace frgcat::e2e
