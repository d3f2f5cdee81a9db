// SPDX-License-Identifier: GPL-3.0-or-later
// ALSA capture for real: a PCM that does not exist, and the simulator's line
// out through the PulseAudio pipe source of scripts/sim-audio, captured
// through ALSA's pulse plugin in a poll loop as the program's wait runs it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/AlsaPcmSource.h"
#include "audio/AudioCapture.h"
#include "support/TempDir.h"

namespace frgcat {
namespace {

// Runs the ALSA source against a device name that cannot be opened, then through a whole live
// chain. In the live test two child processes supply the sound, and a poll loop drives
// `AudioCapture`, which reads the source and pushes encoded frames into the fan-out where the test
// counts them. The order of the setup matters: the server reports ready before the simulator
// starts, the control path exists before anything is written to it, and the ALSA configuration is
// set before the loop runs.
std::int64_t monotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// The name goes unquoted into a shell command, so pass a plain program name.
bool onPath(const char* program) {
  return system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process, ended with SIGTERM and waited for when it goes.
class Child {
 public:
  // `argv` is taken by value because `execv` wants writable `char*` arguments, and `data()` on the
  // copies gives them. `args[0]` must be a path, as `execv` does not search PATH.
  explicit Child(std::vector<std::string> argv, const std::string& out) {
    pid_ = fork();
    if (pid_ == 0) {
      freopen(out.c_str(), "w", stdout);
      std::vector<char*> args;
      for (std::string& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      // `execv` returns only when it fails; `_exit` then ends the child without running the exit
      // handlers inherited from the test process.
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_;
};

// A file that is not there yet reads as empty text, so callers can poll before the child has
// written anything.
std::string contents(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(AlsaCapture, APcmThatIsNotThereIsNamedWithTheReason) {
  AlsaPcmSource source("frgcat-no-such-pcm");
  try {
    source.open();
    FAIL() << "opened";
  } catch (const AudioUnavailable& e) {
    EXPECT_EQ(std::string(e.what()), "frgcat-no-such-pcm: no such capture device");
  }
}

TEST(AlsaCapture, TheSimulatorsLineOutThroughPulseAudioStopsAndComesBack) {
  if (!onPath("pulseaudio")) GTEST_SKIP() << "pulseaudio is not installed";
  const testing::TempDir made{"frgcat-audio"};
  const std::string dir = made.path();
  Child server({"/bin/sh", FRGCAT_SOURCE_DIR "/scripts/sim-audio", dir}, dir + "/server.out");
  // Waits at most 200 times 50 ms, 10 s in all; the assertion below tells readiness from running
  // out of time.
  for (int i = 0; i < 200 && contents(dir + "/server.out").find("ready") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_NE(contents(dir + "/server.out").find("ready"), std::string::npos) << contents(dir + "/pulseaudio.log");
  const std::string control = dir + "/control";
  // Declared after `server` and `made`, so it is destroyed first: the simulator ends before the
  // server, and both before the directory they use.
  Child sim({FRGCAT_SIM_BINARY, "--audio", dir + "/audio.fifo", "--control", control, "--meter", "255"},
            dir + "/sim.out");
  for (int i = 0; i < 100 && access(control.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  setenv("ALSA_CONFIG_PATH", (dir + "/alsa.conf").c_str(), 1);

  AlsaPcmSource source("frgsim");
  AudioFanOut fanOut;
  const auto listener = fanOut.add();
  std::vector<std::string> statuses;
  AudioCapture capture(
      source, 24, fanOut,
      {[] { return std::int64_t(0); }, [&statuses](const AudioStatus& s) { statuses.push_back(describe(s)); }});
  std::size_t frames = 0;
  // Runs the wait until the status is `until` (and a second more, counting
  // frames), or 8 s have gone.
  const auto runUntil = [&](const std::string& until) {
    std::int64_t endMs = monotonicMs() + 8000;
    bool reached = false;
    while (monotonicMs() < endMs) {
      std::vector<pollfd> fds;
      const int timeout = capture.watch(fds, monotonicMs());
      // A negative timeout means no deadline, and 100 ms is the cap either way, so the loop looks
      // at its own end time often: -1 and 500 both wait 100, 20 waits 20.
      poll(fds.data(), fds.size(), std::min(timeout < 0 ? 100 : timeout, 100));
      capture.serve(fds, monotonicMs());
      while (fanOut.next(listener)) ++frames;
      // Only the newest status counts, and `reached` lets the deadline be replaced once, so the
      // extra second is not extended on each pass.
      if (!reached && !statuses.empty() && statuses.back() == until) {
        reached = true;
        endMs = monotonicMs() + 1000;
      }
    }
    return reached;
  };
  // The temporary stream closes at the end of the statement, which flushes the line out at once.
  const auto say = [&control](const char* line) { std::ofstream(control) << line << "\n"; };

  ASSERT_TRUE(runUntil("audio on")) << ::testing::PrintToString(statuses);
  EXPECT_EQ(source.rate(), 48000);
  EXPECT_GE(frames, 40u) << "a second of 20 ms frames, give or take the start";
  EXPECT_LE(frames, 110u) << "paced by the writer, not a burst";
  say("audio off");
  EXPECT_TRUE(runUntil("no audio: frgsim: no sound for 1 s")) << ::testing::PrintToString(statuses);
  say("audio on");
  // Frames counted before the pause would otherwise satisfy the check below.
  frames = 0;
  EXPECT_TRUE(runUntil("audio on")) << ::testing::PrintToString(statuses);
  EXPECT_GE(frames, 40u);
  unsetenv("ALSA_CONFIG_PATH");
}

}  // namespace
}  // namespace frgcat
