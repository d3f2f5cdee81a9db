// SPDX-License-Identifier: GPL-3.0-or-later
// Other station software through frgcat: Hamlib's own client, rigctl -m 2,
// against frgcat in tmux with the virtual receiver behind it, and a client of
// the test's own for a receiver that stops answering.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <utility>

#include "Harness.h"

namespace frgcat::e2e {
namespace {

// Frames are compared as the text sim->frames() gives: five bytes in hex with a space between
// each, the last being the operation and those before it its arguments.
constexpr const char* S = "00 00 00 00 10";  // the status request
constexpr const char* R = "00 00 00 02 10";  // the operating-data request

// The tests that need a fresh reading sleep longer than this after the change. A shorter sleep
// could be answered from the reading made before it.
constexpr int OperatingCacheAgeMs = 200;  // how long frgcat reuses an operating-data read

// A port nothing listens on just now.
int freePort() {
  // The zeroed address leaves the port at 0, which asks the kernel to choose a free one.
  // getsockname then reads back the choice, and closing the socket releases the number for the
  // program under test.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // getsockname reads this as the room available before it writes the real size, so it must start
  // at the full size of the address.
  socklen_t length = sizeof at;
  ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
  ::close(fd);
  return ntohs(at.sin_port);
}

bool haveRigctl() { return std::system("command -v rigctl >/dev/null 2>&1") == 0; }

// The commands go into the shell line unquoted, so "l RAWSTR l STRENGTH" reaches rigctl as four
// arguments. The timeout ends a client that hangs, and joining stderr to the output lets a test
// look for an error text there.
CommandRun rigctl(int port, const std::string& commands) {
  return runCommand("timeout 30 rigctl -m 2 -r 127.0.0.1:" + std::to_string(port) + " " + commands + " 2>&1");
}

// The frames that change the receiver or read more than the operating data:
// the operating-data reads come and go with the cache's age.
std::vector<std::string> withoutOperatingReads(const std::vector<std::string>& frames) {
  // Only an exact match with the operating-data request is dropped. The status request S stays, so
  // an expected list has to name it.
  std::vector<std::string> out;
  for (const std::string& frame : frames)
    if (frame != R) out.push_back(frame);
  return out;
}

// Members are destroyed in reverse order, so the session ends before the receiver it talks to. A
// test that runs --serve or needs a link path leaves start() out and fills port and sim itself.
class Network : public ::testing::Test {
 protected:
  // A skip raised in SetUp keeps the test body from running, so a machine without rigctl reports
  // these tests as skipped and not as failed.
  void SetUp() override {
    if (!haveRigctl()) GTEST_SKIP() << "rigctl is not installed (Debian package libhamlib-utils)";
  }
  // The simulator takes kilohertz: 14200 is 14200000 Hz to a network client and 1420000, in steps
  // of 10 Hz, in sim->state(). The function has to return void for ASSERT_TRUE to compile in it.
  void start(const std::vector<std::string>& simArguments = {"--frequency", "14200"}) {
    port = freePort();
    // The simulator comes first because the session's environment needs the port it has opened.
    // Waiting for the menu means that no test sends a command while frgcat is still starting.
    sim = std::make_unique<Simulator>(simArguments);
    session = std::make_unique<Session>(
        std::map<std::string, std::string>{{"FRGCAT_PORT", sim->port()}, {"FRGCAT_LISTEN", std::to_string(port)}});
    ASSERT_TRUE(session->waitFor(atMenu, 8000)) << session->last().dump();
  }
  int port = 0;
  std::unique_ptr<Simulator> sim;
  std::unique_ptr<Session> session;
};

// frgcat started outside a terminal: a bad setting is told before the terminal is checked.
CommandRun frgcatWith(const std::string& environment) {
  return runCommand(environment + " " + frgcatBinary() + " </dev/null 2>&1");
}

TEST(NetworkSetting, ABadValueOrABusyPortEndsFrgcatBeforeTheScreen) {
  // A host name is refused even when it would resolve to the loopback address: the setting takes
  // numeric addresses.
  const CommandRun bad = frgcatWith("FRGCAT_LISTEN=localhost:4532");
  EXPECT_EQ(WEXITSTATUS(bad.status), 2);
  EXPECT_EQ(bad.output,
            "frgcat: FRGCAT_LISTEN=localhost:4532: not a numeric IPv4 address or a bracketed IPv6 address "
            "(PORT, ADDR:PORT or [ADDR6]:PORT, e.g. 4532)\n");
  // An empty value counts as no setting. The run gets past the settings and stops at the next
  // check, the one for a terminal.
  const CommandRun unset = frgcatWith("FRGCAT_LISTEN=");
  EXPECT_EQ(unset.output, "frgcat: needs a terminal on standard input and output\n");
}

// A port of 127.0.0.1 listened on by the test itself: busy for frgcat.
struct PortHolder {
  // port stays 0 if the bind, the listen or the read-back fails, and the tests assert that it is
  // above 0 before they rely on the port being busy. The descriptor stays open for the object's
  // life, which is what keeps the port taken.
  PortHolder() : fd(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(fd, 1) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) == 0)
      port = ntohs(at.sin_port);
  }
  ~PortHolder() { ::close(fd); }
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;
  int fd;
  int port = 0;
};

TEST(NetworkSetting, APortInUseIsToldPlainly) {
  const PortHolder holder;
  ASSERT_GT(holder.port, 0);
  const int busy = holder.port;
  Simulator receiver;
  Session held({{"FRGCAT_PORT", receiver.port()}, {"FRGCAT_LISTEN", std::to_string(busy)}});
  // The exit is awaited first and the message afterwards, with a wait of its own, since the screen
  // capture may show the text a little later than the process ends.
  ASSERT_TRUE(held.waitExit(8000));
  EXPECT_EQ(held.exitStatus(), 2);
  EXPECT_TRUE(held.waitFor(
      [&](const Capture& c) {
        return c.dump().find("frgcat: FRGCAT_LISTEN: cannot listen on 127.0.0.1:" + std::to_string(busy) +
                             ": Address already in use") != std::string::npos;
      },
      3000))
      << held.last().dump();
}

// An empty state means that the receiver's state is not compared for that case. An empty frames
// means that the command must send nothing beyond operating-data reads.
struct ClientCase {
  const char* commands;             // as rigctl takes them on its command line
  const char* readBack;             // a second run's commands: the first client's own cache cannot answer them
  const char* output;               // what the second run printed
  std::vector<std::string> frames;  // of the first run, the operating-data reads left out
  std::map<std::string, std::string> state;
};

TEST_F(Network, HamlibsClientDrivesTheReceiver) {
  start();
  const ClientCase cases[] = {
      {"f", "f", "14200000\n", {}, {}},
      {"F 7050000", "f", "7050000\n", {"00 50 70 00 0A"}, {{"frequency", "705000"}}},
      {"F 14200004.9", "f", "14200000\n", {"00 00 42 01 0A"}, {{"frequency", "1420000"}}},
      {"M AM 2400", "m", "AM\n2400\n", {"00 00 00 05 0C"}, {}},
      {"M AM 0", "m", "AM\n6000\n", {"00 00 00 04 0C"}, {}},
      {"M CW 500", "m", "CW\n500\n", {"00 00 00 03 0C"}, {}},
      {"M CW 2400", "m", "CW\n2400\n", {"00 00 00 02 0C"}, {}},
      {"M USB 0", "m", "USB\n2400\n", {"00 00 00 01 0C"}, {}},
      {"U LOCK 1", "u LOCK", "1\n", {"00 00 00 01 04"}, {}},
      {"U LOCK 0", "u LOCK", "0\n", {"00 00 00 00 04"}, {}},
      {"G FROM_VFO", "v", "VFOA\n", {S, "00 00 00 01 03"}, {}},
      {"E 1", "v", "MEM\n", {"00 00 00 01 02"}, {}},
      // A client's opening in memory operation reads VFO A's frequency and
      // goes back: VFO operation, then the channel recalled; the VFO A it
      // selects after trying VFO B changes nothing.
      {"f", "v", "MEM\n", {"00 00 00 00 05", S, "00 00 00 01 02"}, {}},
      {"V VFO", "v", "VFOA\n", {"00 00 00 00 05", S, "00 00 00 01 02", "00 00 00 00 05"}, {}},
      {"V MEM", "v", "MEM\n", {S, "00 00 00 01 02"}, {}},
  };
  for (const ClientCase& c : cases) {
    SCOPED_TRACE(c.commands);
    const std::size_t before = sim->frames().size();
    const CommandRun run = rigctl(port, c.commands);
    EXPECT_EQ(run.status, 0) << run.output;
    // The last frames reach the simulator's log a moment after rigctl ends.
    const auto framesSince = [&] {
      const std::vector<std::string> all = sim->frames();
      return withoutOperatingReads({all.begin() + static_cast<long>(before), all.end()});
    };
    waitUntil([&] { return framesSince() == c.frames; }, 2000);
    EXPECT_EQ(framesSince(), c.frames) << sim->log();
    const auto state = sim->state();
    for (const auto& [key, value] : c.state) EXPECT_EQ(state.at(key), value) << key;
    EXPECT_EQ(rigctl(port, c.readBack).output, c.output);
  }
  // The operator's screen is still the menu: no client's command went to the error trap.
  EXPECT_TRUE(session->waitFor(atMenu, 2000)) << session->last().dump();
  EXPECT_EQ(sim->log().find("rejected"), std::string::npos) << sim->log();
}

TEST_F(Network, RefusedCommandsSendNothingAndTheMeterIsRead) {
  start();
  const std::size_t before = sim->frames().size();
  const CommandRun refused = rigctl(port, "F 40000000");
  EXPECT_NE(refused.output.find("Invalid parameter"), std::string::npos) << refused.output;
  const CommandRun level = rigctl(port, "l RAWSTR l STRENGTH");
  EXPECT_EQ(level.status, 0) << level.output;
  int raw = -1, strength = 0;
  EXPECT_EQ(std::sscanf(level.output.c_str(), "%d\n%d", &raw, &strength), 2) << level.output;
  EXPECT_GE(raw, 0);
  EXPECT_LE(raw, 255);
  const std::vector<std::string> all = sim->frames();
  // One meter read serves both: the second is answered from the shared reading.
  EXPECT_EQ(withoutOperatingReads({all.begin() + static_cast<long>(before), all.end()}),
            (std::vector<std::string>{"00 00 00 00 F7"}));
  EXPECT_EQ(sim->state().at("frequency"), "1420000");
}

// A client of the test's own, with a bounded wait for each answer.
class LineClient {
 public:
  explicit LineClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    // A receive gives up after 100 ms. Without this limit a silent peer would block recv, and the
    // overall timeout in readUntil could never be checked.
    timeval limit{0, 100000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~LineClient() { ::close(fd_); }
  LineClient(const LineClient&) = delete;
  LineClient& operator=(const LineClient&) = delete;
  bool connected() const { return connected_; }
  // MSG_NOSIGNAL keeps a connection closed by the peer from killing the test process with SIGPIPE.
  // The result is dropped, so a failed send shows up as a missing answer in the next readUntil.
  void send(const std::string& bytes) { (void)::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // Reads until the text ends with the given ending, the peer closes or timeoutMs pass.
  std::string readUntil(const std::string& ending, int timeoutMs = 10000) {
    // A receive that times out adds nothing, and the ending is tested again on what has come so
    // far. The test looks at the end of the text, so bytes that arrive together with the ending
    // but after it keep the wait going.
    waitUntil(
        [&] {
          char buffer[4096];
          const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
          if (got == 0) return true;
          if (got > 0) received_.append(buffer, static_cast<std::size_t>(got));
          return received_.size() >= ending.size() && received_.ends_with(ending);
        },
        timeoutMs);
    // Hands over the text and empties the buffer, so the next call starts afresh. After a timeout
    // or a close this is the partial text, which the caller's comparison then shows.
    return std::exchange(received_, "");
  }

 private:
  int fd_;
  bool connected_ = false;
  std::string received_;
};

TEST_F(Network, OwnClientsExtendedFormsAndFaultsWhileTheOperatorWorks) {
  start();
  // This client connects and never sends, and stays connected to the end of the test. Eighteen
  // connections are open at once with the others.
  LineClient silent(port);
  LineClient overlong(port);
  std::vector<std::unique_ptr<LineClient>> many;
  for (int i = 0; i < 16; ++i) many.push_back(std::make_unique<LineClient>(port));
  // The 2000 bytes hold no newline, so the error has to come from the length alone, without the
  // line ever being finished.
  overlong.send(std::string(2000, 'f'));
  EXPECT_EQ(overlong.readUntil("RPRT -1\n"), "RPRT -1\n");
  // All sixteen requests are sent before any reply is read, so the server has them waiting
  // together and must keep each client's answers apart.
  for (auto& client : many) client->send("+f +m +v\n");
  for (auto& client : many) {
    EXPECT_TRUE(client->connected());
    // The ending includes the VFO line because "RPRT 0\n" alone also closes the first two of the
    // three replies and could stop the read early.
    EXPECT_EQ(client->readUntil("VFO: VFOA\nRPRT 0\n"),
              "get_freq:\nFrequency: 14200000\nRPRT 0\n"
              "get_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"
              "get_vfo:\nVFO: VFOA\nRPRT 0\n");
  }
  // The operator's keys still work with a silent client connected.
  session->type("5");
  EXPECT_TRUE(session->waitForText(22, "4 LSB", 3000)) << session->last().dump();
  session->type("4");
  EXPECT_TRUE(session->waitFor(atMenu, 5000)) << session->last().dump();
  EXPECT_TRUE(waitUntil([&] { return sim->frames().back() == "00 00 00 00 0C"; }, 3000)) << sim->log();
  usleep(OperatingCacheAgeMs * 1000 + 50000);  // a reading from before the operator's key has aged
  // A leading semicolon puts semicolons between the fields where + puts newlines. The closing RPRT
  // line still ends in a newline.
  many.front()->send(";m\n");
  EXPECT_EQ(many.front()->readUntil("RPRT 0\n"), "get_mode:;Mode: LSB;Passband: 2400;RPRT 0\n");
}

TEST_F(Network, AReceiverGoneIsTheClientsErrorNotTheOperatorsTrap) {
  start();
  LineClient client(port);
  client.send("f\n");
  // This answer also fills the cache, which is why the receiver's absence shows only once the
  // reading has aged.
  EXPECT_EQ(client.readUntil("\n"), "14200000\n");
  sim->stop();
  usleep(300000);  // the cached reading has aged
  client.send("f\n");
  // These are Hamlib's codes for a timeout, -5, and for an input/output error, -6. Either one is
  // accepted, and the wait is longer than the default so that a slow failure still arrives.
  const std::string reply = client.readUntil("\n", 15000);
  EXPECT_TRUE(reply == "RPRT -5\n" || reply == "RPRT -6\n") << reply;
  client.send("\\get_powerstat\n");
  EXPECT_EQ(client.readUntil("\n"), "1\n");  // the listener is still up
  EXPECT_TRUE(session->waitFor(atMenu, 2000)) << session->last().dump();
  // The operator's band says so.
  EXPECT_TRUE(session->waitForText(23, "no answer from the receiver", 5000)) << session->last().dump();
}

TEST_F(Network, TheBandShowsWhatANetworkCommandChanged) {
  start();
  EXPECT_EQ(rigctl(port, "F 9410000").status, 0);
  // Row 22 shows kilohertz with two decimals, so 9410000 Hz appears as 9410.00. No key is typed:
  // the band has to follow the network command by itself.
  EXPECT_TRUE(session->waitFor([](const Capture& c) { return c.row(22).find(" 9410.00") != std::string::npos; }, 5000))
      << session->last().dump();
  EXPECT_EQ(rigctl(port, "M AM 0").status, 0);
  EXPECT_TRUE(session->waitFor([](const Capture& c) { return c.row(23).find("AM-W") != std::string::npos; }, 5000))
      << session->last().dump();
  EXPECT_TRUE(atMenu(session->last()));
}

// frgcat --serve as a service runs it: a session of its own, no terminal,
// stdin from /dev/null, stderr to a file.
class Server {
 public:
  // The shell line, when given, runs first and then execs the server (the pid
  // stays). Standard error goes to a file of its own, or to stderrFd.
  explicit Server(const std::vector<std::string>& arguments, const std::string& shellFirst = "", int stderrFd = -1) {
    std::vector<std::string> argv{frgcatBinary(), "--serve"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (!shellFirst.empty()) {
      std::string line = shellFirst + "; exec";
      for (const std::string& word : argv) line += " '" + word + "'";
      argv = {"/bin/sh", "-c", line};
    }
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, dir_.file("stdout").c_str(), O_WRONLY | O_CREAT, 0644);
    if (stderrFd >= 0) posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
    else
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, dir_.file("stderr").c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const int rc = posix_spawn(&pid_, argv[0].c_str(), &actions, &attributes, pointers.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  }
  ~Server() {
    if (pid_ > 0) stop(SIGKILL, 3000);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  // Sends the signal; the wait status once it has ended within timeoutMs, else -1.
  int stop(int signal, int timeoutMs) {
    ::kill(pid_, signal);
    int status = -1;
    if (!waitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeoutMs)) return -1;
    pid_ = -1;
    return status;
  }
  bool logSays(const std::string& text, int timeoutMs = 5000) const {
    return waitUntil([&] { return log().find(text) != std::string::npos; }, timeoutMs);
  }
  std::string log() const { return readFile(dir_.file("stderr")); }
  // CPU time (user+system) so far, in clock ticks.
  long cpuTicks() const {
    const std::string stat = readFile("/proc/" + std::to_string(pid_) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) user = std::stol(field);
      if (i == 15) system = std::stol(field);
    }
    return user + system;
  }
  std::string output() const { return readFile(dir_.file("stdout")); }

 private:
  // The directory outlives the process: the destructor's body stops the server before the members,
  // and with them the log files, are destroyed.
  TempDir dir_;
  pid_t pid_ = -1;
};

std::string sttyOf(const std::string& device) { return runCommand("stty -g < " + device + " 2>/dev/null").output; }

TEST_F(Network, TheServerRunsWithoutATerminalAndEndsOnSigterm) {
  port = freePort();
  sim = std::make_unique<Simulator>(std::vector<std::string>{"--frequency", "14200"});
  const std::string found = sttyOf(sim->device());
  Server server({"--port", sim->port(), "--listen", std::to_string(port)});
  ASSERT_TRUE(server.logSays("frgcat: port \"" + sim->port() + "\" opened\n")) << server.log();
  EXPECT_EQ(server.log().rfind("frgcat: started; listening on 127.0.0.1:" + std::to_string(port), 0), 0u)
      << server.log();
  auto values = [&](const std::string& commands) {
    return runCommand("timeout 30 rigctl -m 2 -r 127.0.0.1:" + std::to_string(port) + " " + commands + " 2>/dev/null");
  };
  EXPECT_EQ(values("F 7050000 f M AM 2400 m v e U LOCK 1 u LOCK").output, "7050000\nAM\n2400\nVFOA\n1\n1\n");
  const CommandRun locked = rigctl(port, "F 7000000");  // the dial is locked: the receiver ignores it
  EXPECT_NE(locked.output.find("Command rejected by the rig"), std::string::npos) << locked.output;
  EXPECT_EQ(values("U LOCK 0 u LOCK G FROM_VFO E 1 v l RAWSTR T 0 V VFO").output, "0\nMEM\n0\n");
  const std::vector<std::string> frames = sim->frames();
  EXPECT_EQ(std::count(frames.begin(), frames.end(), "00 00 00 00 05"), 1) << sim->log();  // V VFO
  EXPECT_EQ(values("v").output, "VFOA\n");
  EXPECT_EQ(sim->state().at("frequency"), "705000");
  LineClient client(port);
  client.send("+f ;m |\\get_lock_mode\n");
  EXPECT_EQ(client.readUntil("Locked: 0|RPRT 0\n"),
            "get_freq:\nFrequency: 7050000\nRPRT 0\nget_mode:;Mode: AM;Passband: 2400;RPRT 0\n"
            "get_lock_mode:|Locked: 0|RPRT 0\n");
  // No line a command, no screen bytes.
  EXPECT_EQ(server.log().find("get_freq"), std::string::npos) << server.log();
  EXPECT_EQ(server.output(), "");

  const auto before = std::chrono::steady_clock::now();
  const int status = server.stop(SIGTERM, 3000);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
  ASSERT_NE(status, -1) << "still running after SIGTERM";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_LT(took.count(), 1000);
  EXPECT_TRUE(server.logSays("frgcat: stopped by signal 15\n", 0)) << server.log();
  EXPECT_EQ(sttyOf(sim->device()), found) << "the port's own settings given back";
}

TEST(NetworkServer, EachStopSignalEndsItWithExitZero) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    Simulator receiver;
    // The server is declared after the receiver and so is destroyed first, even when an assertion
    // leaves the round early.
    Server server({"--port", receiver.port(), "--listen", std::to_string(freePort())});
    ASSERT_TRUE(server.logSays(" opened\n")) << server.log();
    const int status = server.stop(signal, 1000);
    ASSERT_NE(status, -1) << "still running a second after the signal";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(server.logSays("frgcat: stopped by signal " + std::to_string(signal) + "\n", 0)) << server.log();
  }
}

TEST(NetworkServer, OutOfDescriptorsItRestsAndSaysSoOnce) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers check memory through a pipe of their own, and this test leaves no descriptor free";
#endif
  Simulator receiver;
  const int port = freePort();
  // The limit leaves the server the descriptors 0 to 11, including its standard streams, which is
  // too few for the sixteen clients below.
  Server server({"--port", receiver.port(), "--listen", std::to_string(port)}, "ulimit -n 12");
  ASSERT_TRUE(server.logSays(" opened\n")) << server.log();
  std::vector<std::unique_ptr<LineClient>> clients;
  // A connection completes in the kernel's queue before the server accepts it, so clients can
  // connect even when the server has no descriptor left for them.
  for (int i = 0; i < 16; ++i) clients.push_back(std::make_unique<LineClient>(port));
  ASSERT_TRUE(server.logSays("frgcat: cannot take a client: Too many open files")) << server.log();
  const long before = server.cpuTicks();
  usleep(1000000);
  // Ten ticks at the usual 100 a second are a tenth of a second of CPU time in the second slept. A
  // loop that retried the waiting connection without a pause would exceed that.
  EXPECT_LT(server.cpuTicks() - before, 10) << "a core spinning would use 100 ticks a second";
  const std::string log = server.log();
  // The first and the last occurrence are at the same place, so the message was written once
  // although clients are still waiting.
  EXPECT_EQ(log.find("cannot take a client"), log.rfind("cannot take a client")) << log;
  // The first client connected while descriptors were still free, and it must be served as before.
  clients.front()->send("f\n");
  EXPECT_EQ(clients.front()->readUntil("\n"), "14200000\n");
}

// Standard error on a pipe nobody reads, full from the start: 32 clients
// holding every place and a flood of refused ones, and still the held ones are
// answered and a stop signal ends the server within a second. Read at last,
// the pipe has the refusals summed up.
TEST(NetworkServer, AStandardErrorNobodyReadsNeverStopsIt) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    Simulator receiver;
    const int port = freePort();
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    std::size_t filler = 0;
    for (ssize_t wrote; (wrote = ::write(ends[1], std::string(4096, 'x').data(), 4096)) > 0;)
      filler += std::size_t(wrote);
    ::fcntl(ends[1], F_SETFL, 0);
    Server server({"--port", receiver.port(), "--listen", std::to_string(port)}, "", ends[1]);
    ::close(ends[1]);
    std::vector<std::unique_ptr<LineClient>> held;
    ASSERT_TRUE(waitUntil(
        [&] {
          auto client = std::make_unique<LineClient>(port);
          if (client->connected()) held.push_back(std::move(client));
          return !held.empty();
        },
        5000));
    while (held.size() < 32) held.push_back(std::make_unique<LineClient>(port));
    for (auto& client : held) {
      client->send("f\n");
      ASSERT_EQ(client->readUntil("\n", 5000), "14200000\n");
    }
    for (int i = 0; i < 3000; ++i) LineClient refused(port);
    held.back()->send("f\n");
    EXPECT_EQ(held.back()->readUntil("\n", 5000), "14200000\n") << "the held clients are answered";

    const auto before = std::chrono::steady_clock::now();
    const int status = server.stop(signal, 3000);
    const auto took = std::chrono::steady_clock::now() - before;
    ASSERT_NE(status, -1) << "still running after the signal";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_LT(took, std::chrono::seconds(1));
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    std::string log;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) log.append(buffer, std::size_t(got));
    ::close(ends[0]);
    ASSERT_GE(log.size(), filler);
    log.erase(0, filler);
    EXPECT_EQ(log, "") << "nothing got through a pipe nobody read";
  }
}

// The same flood with standard error read: one line for the first refusal,
// not one a client.
TEST(NetworkServer, AFloodOfRefusedClientsIsOneLine) {
  Simulator receiver;
  const int port = freePort();
  Server server({"--port", receiver.port(), "--listen", std::to_string(port)});
  ASSERT_TRUE(server.logSays(" opened\n")) << server.log();
  std::vector<std::unique_ptr<LineClient>> held;
  while (held.size() < 32) held.push_back(std::make_unique<LineClient>(port));
  held.back()->send("f\n");
  ASSERT_EQ(held.back()->readUntil("\n", 5000), "14200000\n");
  for (int i = 0; i < 3000; ++i) LineClient refused(port);
  held.back()->send("f\n");
  ASSERT_EQ(held.back()->readUntil("\n", 5000), "14200000\n");
  const std::string log = server.log();
  const std::string refusal = "frgcat: client refused: all 32 slots taken by clients heard within 30 s\n";
  EXPECT_NE(log.find(refusal), std::string::npos) << log;
  EXPECT_EQ(log.find(refusal), log.rfind("client refused") - 8) << log;
}

// A client with an 8 KiB receive buffer sends its commands far ahead, all at
// once, and reads 4 KiB every 5 ms: it is held back, never dropped, and gets
// every reply in order.
TEST(NetworkServer, AClientSendingFarAheadGetsEveryReply) {
  Simulator receiver({"--frequency", "14200"});
  const int port = freePort();
  Server server({"--port", receiver.port(), "--listen", std::to_string(port)});
  ASSERT_TRUE(server.logSays(" opened\n")) << server.log();
  struct Case {
    std::string line, ending;
    int times;
  };
  for (const Case& c : {Case{"+\\dump_caps", "RPRT 0\n", 200}, Case{"+f +m +v", "VFO: VFOA\nRPRT 0\n", 2000}}) {
    SCOPED_TRACE(c.line);
    LineClient once(port);
    once.send(c.line + "\n");
    const std::string one = once.readUntil(c.ending);
    ASSERT_TRUE(one.ends_with(c.ending)) << one;
    std::string ahead, expected;
    for (int i = 0; i < c.times; ++i) ahead += c.line + "\n", expected += one;

    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int size = 8192;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_EQ(::send(fd, ahead.data(), ahead.size(), MSG_NOSIGNAL), ssize_t(ahead.size()));
    std::string got;
    bool closed = false;
    waitUntil(
        [&] {
          char buffer[4096];
          const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
          if (n > 0) got.append(buffer, std::size_t(n));
          closed = n == 0 || (n < 0 && errno != EAGAIN);
          if (closed || got.size() >= expected.size()) return true;
          usleep(5000);
          return false;
        },
        60'000);
    ::close(fd);
    EXPECT_FALSE(closed) << "closed after " << got.size() << " bytes";
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "every reply, in order";
  }
}

TEST(NetworkServer, ABusyAddressOrABadSettingIsOneMessageAndExit2) {
  const PortHolder holder;
  ASSERT_GT(holder.port, 0);
  const std::string busy = std::to_string(holder.port);
  const std::string binary = frgcatBinary();
  // The receiver's path does not exist either, yet the whole output is the one message about the
  // address.
  const CommandRun held = runCommand(binary + " --serve --port /nonexistent --listen " + busy + " </dev/null 2>&1");
  EXPECT_EQ(WEXITSTATUS(held.status), 2);
  EXPECT_EQ(held.output, "frgcat: --listen: cannot listen on 127.0.0.1:" + busy + ": Address already in use\n");
  // The listening port has a valid form here, so the message can concern only --follow, where 10
  // is below the minimum of 100.
  const CommandRun bad = runCommand("FRGCAT_LISTEN=4532 " + binary + " --serve --follow 10 </dev/null 2>&1");
  EXPECT_EQ(WEXITSTATUS(bad.status), 2);
  EXPECT_EQ(bad.output, "frgcat: --follow must be a period in whole milliseconds from 100 to 3600000, not \"10\"\n");
}

// A client polls f while the receiver goes away and comes back on the same
// link path; returns the milliseconds from its return to the first answer.
long pollThroughARestart(int port, std::unique_ptr<Simulator>& sim, const std::string& link) {
  // The receiver returns on 7100 kHz in place of 14200, so a reading kept from before the stop
  // cannot pass for an answer. The caller's sim is replaced, and callers require the returned time
  // to be under 5000.
  LineClient client(port);
  client.send("f\n");
  EXPECT_EQ(client.readUntil("\n"), "14200000\n");
  sim->stop();
  usleep(300000);
  client.send("f\n");
  const std::string failed = client.readUntil("\n", 3000);
  EXPECT_TRUE(failed == "RPRT -5\n" || failed == "RPRT -6\n") << failed;
  usleep(1500000);  // gone for a while: the background tries back off
  sim = std::make_unique<Simulator>(std::vector<std::string>{"--frequency", "7100"}, link);
  // The clock starts once the new simulator exists, so its own start-up time is not counted
  // against frgcat.
  const auto back = std::chrono::steady_clock::now();
  std::string answer;
  waitUntil(
      [&] {
        // An error reply or no reply within two seconds leads to another try after 200 ms. The
        // last reply is kept in answer for the check below.
        client.send("f\n");
        answer = client.readUntil("\n", 2000);
        if (answer == "7100000\n") return true;
        usleep(200000);
        return false;
      },
      8000);
  EXPECT_EQ(answer, "7100000\n");
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - back).count();
}

TEST_F(Network, TheServerComesBackByItselfWhenTheReceiverReturns) {
  TempDir links;
  // frgcat is given the link's path and not the device behind it, so a new simulator can take the
  // old one's place under the same name.
  const std::string link = links.file("frg100");
  port = freePort();
  sim = std::make_unique<Simulator>(std::vector<std::string>{"--frequency", "14200"}, link);
  Server server({"--port", link, "--listen", std::to_string(port)});
  ASSERT_TRUE(server.logSays(" opened\n")) << server.log();
  EXPECT_LT(pollThroughARestart(port, sim, link), 5000);
  EXPECT_TRUE(server.logSays("frgcat: receiver lost: error 5")) << server.log();
  EXPECT_TRUE(server.logSays("frgcat: the receiver answers again\n")) << server.log();
  // The background tries alone bring it back too, with no client asking.
  sim->stop();
  usleep(300000);  // the cached reading has aged
  LineClient client(port);
  // This one request makes sure the loss has been noticed. The client sends nothing afterwards, so
  // the recovery has to come from the server itself.
  client.send("f\n");
  EXPECT_EQ(client.readUntil("\n", 3000), "RPRT -6\n");
  // The log already holds this message from the first return, so finding it proves nothing. A
  // later last position means that a new one was written.
  const std::size_t answeredBefore = server.log().rfind("answers again");
  sim = std::make_unique<Simulator>(std::vector<std::string>{"--frequency", "7100"}, link);
  EXPECT_TRUE(waitUntil([&] { return server.log().rfind("answers again") != answeredBefore; }, 8000)) << server.log();
}

// A port not there when the server starts (the adapter not plugged in yet) is
// no receiver lost: the server says it cannot open it yet, and serves it as
// soon as it comes.
TEST_F(Network, APortNotThereAtTheStartIsTriedAgainNotLost) {
  TempDir links;
  const std::string link = links.file("frg100");
  port = freePort();
  Server server({"--port", link, "--listen", std::to_string(port)});
  ASSERT_TRUE(server.logSays("frgcat: cannot open \"" + link + "\" yet: error 68 Device unavailable: " + link +
                             ": No such file or directory; trying again. Set --port to your serial port"))
      << server.log();
  sim = std::make_unique<Simulator>(std::vector<std::string>{"--frequency", "7100"}, link);
  EXPECT_TRUE(waitUntil(
      [&] {
        LineClient client(port);
        client.send("f\n");
        return client.readUntil("\n", 2000) == "7100000\n";
      },
      8000))
      << server.log();
  EXPECT_EQ(server.log().find("receiver lost"), std::string::npos) << server.log();
}

TEST_F(Network, TheScreenProgramsFrontComesBackWithNoKeyPressed) {
  TempDir links;
  const std::string link = links.file("frg100");
  port = freePort();
  sim = std::make_unique<Simulator>(std::vector<std::string>{"--frequency", "14200"}, link);
  session = std::make_unique<Session>(
      std::map<std::string, std::string>{{"FRGCAT_PORT", link}, {"FRGCAT_LISTEN", std::to_string(port)}});
  ASSERT_TRUE(session->waitFor(atMenu, 8000)) << session->last().dump();
  // No key is typed between the loss and the return, and the final check requires the screen to be
  // at the menu still.
  EXPECT_LT(pollThroughARestart(port, sim, link), 5000);
  EXPECT_TRUE(atMenu(session->last()));
}

}  // namespace
}  // namespace frgcat::e2e
