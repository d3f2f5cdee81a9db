// SPDX-License-Identifier: GPL-3.0-or-later
// The handlers against a fake receiver: what each line answers (one reply a
// command) and what it asks of the receiver, refusals that send nothing, sets
// the receiver ignored, the caches, and failures.
#include <gtest/gtest.h>

#include "FakeRigBackend.h"
#include "rigctl/RigDescription.h"
#include "rigctl/RigctlService.h"
#include "tests/support/FakeClock.h"

namespace frgcat {
namespace {

using testing::FakeClock;
using testing::FakeRigBackend;

struct ServiceFixture : ::testing::Test {
  RigctlService makeService() { return RigctlService(backend); }
  FakeClock clock;
  FakeRigBackend backend{clock};
};

struct CommandCase {
  const char* line;
  const char* reply;
  std::vector<std::string> calls;
};

TEST_F(ServiceFixture, CommandsAnswerAndDriveTheReceiver) {
  const CommandCase cases[] = {
      {"f", "14200000\n", {"readOperating"}},
      {"F 7050000.000000", "RPRT 0\n", {"setFrequency 705000", "readOperating"}},
      {"F   14200004", "RPRT 0\n", {"setFrequency 1420000", "readOperating"}},  // GPredict pads; 10 Hz steps
      {"F 14200005", "RPRT 0\n", {"setFrequency 1420001", "readOperating"}},
      {"F 50000", "RPRT 0\n", {"setFrequency 5000", "readOperating"}},
      {"F 30000000", "RPRT 0\n", {"setFrequency 3000000", "readOperating"}},
      {"m", "USB\n2400\n", {"readOperating"}},
      {"M AM 0", "RPRT 0\n", {"setMode 3 wide", "readOperating"}},
      {"M AM -1", "RPRT 0\n", {"readOperating", "setMode 3 wide", "readOperating"}},  // the filter as it is
      {"M AM 6000", "RPRT 0\n", {"setMode 3 wide", "readOperating"}},
      {"M AM 2401", "RPRT 0\n", {"setMode 3 wide", "readOperating"}},
      {"M AM 2400", "RPRT 0\n", {"setMode 3 narrow", "readOperating"}},
      {"M CW 500", "RPRT 0\n", {"setMode 2 narrow", "readOperating"}},
      {"M CW 501", "RPRT 0\n", {"setMode 2 wide", "readOperating"}},
      {"M USB 300", "RPRT 0\n", {"setMode 1 wide", "readOperating"}},
      {"M FM 0", "RPRT 0\n", {"setMode 4 wide", "readOperating"}},
      {"v", "VFOA\n", {"readOperating"}},
      {"V VFOA", "RPRT 0\n", {"readOperating"}},               // VFO operation already: nothing sent
      {"V VFOB s V VFOA", "RPRT -11\n0\nVFOA\nRPRT 0\n", {}},  // rigctl's opening changes nothing
      {"V currVFO", "RPRT 0\n", {}},
      {"\\get_vfo_list", "VFOA VFO MEM\n", {}},
      {"V VFO", "RPRT 0\n", {"readOperating"}},  // already in VFO operation: nothing sent
      {"V MEM", "RPRT 0\n", {"readOperating", "readStatus", "recallChannel 7", "readOperating"}},
      {"V VFOB", "RPRT -11\n", {}},
      {"s", "0\nVFOA\n", {}},
      {"t", "0\n", {}},
      {"U LOCK 1", "RPRT 0\n", {"lock"}},
      {"U LOCK 0", "RPRT 0\n", {"unlock"}},
      {"u LOCK", "0\n", {"readStatus"}},
      {"l RAWSTR", "120\n", {"readMeter"}},
      {"l STRENGTH", "0\n", {"readMeter"}},
      {"E 12", "RPRT 0\n", {"readOperating", "recallChannel 12", "readOperating"}},
      {"e", "7\n", {"readStatus"}},
      {"G FROM_VFO", "RPRT 0\n", {"readStatus", "storeVfoToChannel 7"}},
      {"G TO_VFO", "RPRT -11\n", {}},
      {"G MCL", "RPRT -11\n", {}},
      {"\\chk_vfo", "0\n", {}},
      {"\\get_powerstat", "1\n", {}},
      {"\\get_lock_mode", "0\nRPRT 0\n", {}},
      {"\\get_vfo_info VFOA", "14200000\nUSB\n2400\n0\n0\n", {"readOperating"}},
      {"T 0", "RPRT 0\n", {}},  // PTT off: the true state of a receiver
      {"T 1", "RPRT -11\n", {}},
      {"\\set_lock_mode 0", "RPRT 0\n", {}},
      {"\\send_morse CQ CQ", "RPRT -11\n", {}},
      {"\\set_powerstat 0", "RPRT -11\n", {}},
      // What this receiver cannot do takes its arguments and answers once.
      {"\\set_ant E 3", "RPRT -11\n", {}},
      {"J 0", "RPRT -11\n", {}},
      {"\\set_lock_mode 1", "RPRT -11\n", {}},
      {"\\set_lock_mode q", "RPRT -11\n", {}},
      {"L AF 0.5", "RPRT -11\n", {}},
      {"N 100 f", "RPRT -11\n14200000\n", {"readOperating"}},
      {"Y 1 0", "RPRT -11\n", {}},
      {"R + f", "RPRT -11\n14200000\n", {"readOperating"}},
      {"O 600000", "RPRT -11\n", {}},
      {"C 885", "RPRT -11\n", {}},
      {"D 23", "RPRT -11\n", {}},
      {"B 1", "RPRT -11\n", {}},
      {"w FA; E 3", "RPRT -11\n", {}},  // a command for the rig takes the rest of the line
      {"\\send_dtmf 123 E 3", "RPRT -11\nRPRT 0\n", {"readOperating", "recallChannel 3", "readOperating"}},
      {"W FA; 10", "RPRT -11\n", {}},  // raw bytes and the count to read: one reply
      {"S 1 VFOB", "RPRT -11\n", {}},
      {"I 14200000", "RPRT -11\n", {}},
      {"X USB 2400", "RPRT -11\n", {}},
      {"+J 0", "set_rit: 0\nRPRT -11\n", {}},
      // A word that is no command: one RPRT -1, the rest of the line dropped.
      {"xyz E 3", "RPRT -1\n", {}},
      {"f \\set_nothing E 3 f", "14200000\nRPRT -1\n", {"readOperating"}},
      // Sets the receiver ignored, told by the read-back.
      {"E 9", "RPRT -9\n", {"readOperating", "recallChannel 9", "readOperating"}},
      // Refused before anything goes to the receiver.
      {"F 49990", "RPRT -1\n", {}},
      {"F 30000010", "RPRT -1\n", {}},
      {"F abc", "RPRT -1\n", {}},
      {"F nan", "RPRT -1\n", {}},
      {"F 14e", "RPRT -1\n", {}},
      {"F", "RPRT -1\n", {}},
      {"M XYZ 0", "RPRT -1\n", {}},
      {"M USB wide", "RPRT -1\n", {}},
      {"M AM -2", "RPRT -1\n", {}},
      {"V NOWHERE", "RPRT -1\n", {}},
      {"U NB 1", "RPRT -1\n", {}},
      {"U LOCK 2", "RPRT -1\n", {}},
      {"l AF", "RPRT -1\n", {}},
      {"E 0", "RPRT -1\n", {}},
      {"E 53", "RPRT -1\n", {}},
      {"G NOTHING", "RPRT -1\n", {}},
      {"Z 100", "RPRT -11\n", {}},
      {"Z", "RPRT -1\n", {}},
      {"\\no_such_command", "RPRT -1\n", {}},
      {"%", "RPRT -1\n", {}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.line);
    FakeRigBackend fresh{clock};
    backend = fresh;
    clock.advance(1000);  // every case starts with nothing cached
    RigctlService service = makeService();
    const RigctlLineResult result = service.handleLine(c.line);
    EXPECT_EQ(result.reply, c.reply);
    EXPECT_FALSE(result.close);
    EXPECT_EQ(backend.calls, c.calls);
  }
}

TEST_F(ServiceFixture, ReadsBackWhatASetMadeAndSaysItChanged) {
  RigctlService service = makeService();
  EXPECT_EQ(service.handleLine("F 9410000 +f |m").reply,
            "RPRT 0\nget_freq:\nFrequency: 9410000\nRPRT 0\nget_mode:|Mode: USB|Passband: 2400|RPRT 0\n");
  // The read after the set serves the reads that follow.
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"setFrequency 941000", "readOperating"}));

  backend.state.memoryOperation = true;
  clock.advance(kOperatingMaxAgeMs + 1);
  // rigctl's opening tries VFO B and selects VFO A again: memory operation stays.
  EXPECT_EQ(service.handleLine("v V VFOB s V VFOA v V MEM").reply, "MEM\nRPRT -11\n0\nVFOA\nRPRT 0\nMEM\nRPRT 0\n");
  for (const char* vfo : {"VFO", "VFOA"}) {  // grig's M/V switch, either way
    SCOPED_TRACE(vfo);
    backend.state.memoryOperation = true;
    clock.advance(kOperatingMaxAgeMs + 1);
    EXPECT_EQ(service.handleLine(std::string("V ") + vfo + " v").reply, "RPRT 0\nVFOA\n");
    EXPECT_EQ(backend.calls.back(), "readOperating");
    EXPECT_EQ(backend.calls.end()[-2], "vfoOperation");
  }
}

TEST_F(ServiceFixture, WhileAnotherFrontHoldsTheLineWhatNeedsItIsRejectedAtOnce) {
  RigctlService service = makeService();
  EXPECT_EQ(service.handleLine("f").reply, "14200000\n");  // a reading, young from here on
  backend.calls.clear();
  service.holdLine(true);
  EXPECT_EQ(service.handleLine("f F 7050000 l RAWSTR").reply, "14200000\nRPRT -9\nRPRT -9\n");
  EXPECT_TRUE(backend.calls.empty());
  service.holdLine(false);
  EXPECT_EQ(service.handleLine("F 7050000").reply, "RPRT 0\n");
}

TEST_F(ServiceFixture, ASetTheReceiverIgnoredIsRejected) {
  RigctlService service = makeService();
  EXPECT_EQ(service.handleLine("U LOCK 1").reply, "RPRT 0\n");
  EXPECT_EQ(service.handleLine("F 7050000 f").reply, "RPRT -9\n14200000\n");
  EXPECT_EQ(service.handleLine("E 3").reply, "RPRT -9\n");
  EXPECT_EQ(service.handleLine("U LOCK 0 F 7050000 f").reply, "RPRT 0\nRPRT 0\n7050000\n");
  backend.channel = backend.emptyChannel;  // the current channel is empty
  EXPECT_EQ(service.handleLine("V MEM").reply, "RPRT -9\n");
  backend.channel = 4;
  EXPECT_EQ(service.handleLine("V MEM v").reply, "RPRT 0\nMEM\n");
  // In memory operation an empty channel's recall changes nothing either.
  EXPECT_EQ(service.handleLine("E 9 e").reply, "RPRT -9\n4\n");
  EXPECT_EQ(service.handleLine("E 5 e").reply, "RPRT 0\n5\n");
}

TEST_F(ServiceFixture, APassbandOfMinusOneKeepsTheFilter) {
  RigctlService service = makeService();
  const CommandCase cases[] = {
      {"M CW 500 M CW -1 m", "RPRT 0\nRPRT 0\nCW\n500\n", {}},
      {"M AM -1 m", "RPRT 0\nAM\n2400\n", {}},  // narrow still, as AM has it
      {"M USB -1 m", "RPRT 0\nUSB\n2400\n", {}},
      {"M CW -1 m", "RPRT 0\nCW\n2400\n", {}},                   // USB had no narrow filter
      {"M AM 2400 M AM 0 m", "RPRT 0\nRPRT 0\nAM\n6000\n", {}},  // 0: the mode's normal filter
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(service.handleLine(c.line).reply, c.reply);
  }
}

TEST_F(ServiceFixture, TheDialLockComesFromWhatFrgcatLastLearned) {
  RigctlService service = makeService();
  EXPECT_EQ(service.handleLine("u LOCK").reply, "0\n");
  backend.locked = true;  // locked on the receiver's own panel
  EXPECT_EQ(service.handleLine("u LOCK").reply, "0\n");
  EXPECT_EQ(backend.askedLockAgeMs, kDialLockMaxAgeMs);
  backend.knownLock.reset();  // what the program knew has aged
  EXPECT_EQ(service.handleLine("u LOCK").reply, "1\n");
  EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "readStatus"), 2);
  // Its own lock and unlock and every status read update it.
  EXPECT_EQ(service.handleLine("U LOCK 0 u LOCK").reply, "RPRT 0\n0\n");
  backend.locked = true;
  EXPECT_EQ(service.handleLine("e u LOCK").reply, "7\n1\n");
  EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "readStatus"), 3);
  // A failure forgets it.
  backend.failWith = err::kDeviceIoError;
  EXPECT_EQ(service.handleLine("f").reply, "RPRT -6\n");
  backend.failWith.reset();
  backend.locked = false;
  EXPECT_EQ(service.handleLine("u LOCK").reply, "0\n");
}

TEST_F(ServiceFixture, AClientReadsBackTheFrequencyItSetWhileTheReceiverHoldsIt) {
  RigctlService service = makeService();
  RigctlClient tracker, other;
  // 10 Hz steps: the receiver holds 29 404 610 Hz.
  EXPECT_EQ(service.handleLine("F 29404613", tracker).reply, "RPRT 0\n");
  EXPECT_EQ(service.handleLine("f", tracker).reply, "29404613\n");
  EXPECT_EQ(service.handleLine("f", other).reply, "29404610\n");
  backend.state.frequency = 2'940'462;  // tuned on the receiver
  clock.advance(kOperatingMaxAgeMs + 1);
  EXPECT_EQ(service.handleLine("f", tracker).reply, "29404620\n");
  backend.state.frequency = 2'940'461;  // and back: the client's own value again
  clock.advance(kOperatingMaxAgeMs + 1);
  EXPECT_EQ(service.handleLine("+f", tracker).reply, "get_freq:\nFrequency: 29404613\nRPRT 0\n");
  EXPECT_EQ(service.handleLine("F 7050000 f", tracker).reply, "RPRT 0\n7050000\n");
}

TEST_F(ServiceFixture, ClientsPollingTogetherShareOneRead) {
  RigctlService service = makeService();
  for (int tick = 0; tick < 10; ++tick) {  // ten clients, each asking f and m every 100 ms
    for (int client = 0; client < 10; ++client) EXPECT_EQ(service.handleLine("f m").reply, "14200000\nUSB\n2400\n");
    clock.advance(100);
  }
  // Read at 0, 300, 600 and 900 ms: a reading serves until it is older than the limit.
  EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "readOperating"), 4);
  EXPECT_EQ(backend.calls.size(), 4u);
}

TEST_F(ServiceFixture, AReadingTheProgramMadeItselfServesTheClients) {
  RigctlService service = makeService();
  backend.recent = RigReading{705'000, ModeSetting{Mode::Am, Filter::Narrow}, false};
  EXPECT_EQ(service.handleLine("v f m").reply, "VFOA\n7050000\nAM\n2400\n");  // a new rigctl's opening
  EXPECT_TRUE(backend.calls.empty());
  backend.recent.reset();  // aged past the limit
  EXPECT_EQ(service.handleLine("f").reply, "14200000\n");
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"readOperating"}));
}

TEST_F(ServiceFixture, AFailingReceiverIsTheClientsAnswer) {
  RigctlService service = makeService();
  backend.failWith = err::kDeviceTimeout;
  EXPECT_EQ(service.handleLine("f +m").reply, "RPRT -5\nget_mode:\nRPRT -5\n");
  backend.failWith = err::kDeviceIoError;
  EXPECT_EQ(service.handleLine("F 7000000").reply, "RPRT -6\n");
  backend.failWith = err::kDeviceUnavailable;
  EXPECT_EQ(service.handleLine("u LOCK").reply, "RPRT -6\n");
  // Answers that need no receiver still come.
  EXPECT_EQ(service.handleLine("\\get_powerstat").reply, "1\n");
  backend.failWith.reset();
  EXPECT_EQ(service.handleLine("f").reply, "14200000\n");
}

// Tried without the line, a command is answered only from what is known,
// and one that needs the line leaves the receiver and the client untouched.
TEST_F(ServiceFixture, WithoutTheLineOnlyWhatIsKnownIsAnswered) {
  RigctlService service = makeService();
  RigctlClient client;
  const auto tried = [&](std::string_view line) {
    return service.answer(parseRigctlLine(line).front(), client, LineUse::NotNow);
  };
  EXPECT_EQ(tried("\\chk_vfo"), "0\n");
  EXPECT_EQ(tried("f"), std::nullopt);
  EXPECT_EQ(tried("l STRENGTH"), std::nullopt);
  EXPECT_TRUE(backend.calls.empty());
  EXPECT_EQ(service.answer(parseRigctlLine("F 14200004").front(), client, LineUse::Now), "RPRT 0\n");
  ASSERT_TRUE(client.lastSet);
  EXPECT_EQ(tried("f"), "14200004\n") << "the set's read-back is known now";
  backend.calls.clear();
  EXPECT_EQ(tried("F 7000000"), std::nullopt);
  EXPECT_TRUE(backend.calls.empty());
  ASSERT_TRUE(client.lastSet) << "a set that waits for the line has not forgotten the last one yet";
  EXPECT_EQ(client.lastSet->hz, 14200004u);
}

TEST_F(ServiceFixture, AModeByteFrgcatCannotReadIsAProtocolError) {
  backend.state.setting.reset();
  RigctlService service = makeService();
  EXPECT_EQ(service.handleLine("m f").reply, "RPRT -8\n14200000\n");
}

TEST_F(ServiceFixture, QuitAnswersAndEndsTheLineThere) {
  RigctlService service = makeService();
  const RigctlLineResult result = service.handleLine("f q f");
  EXPECT_EQ(result.reply, "14200000\nRPRT 0\n");
  EXPECT_TRUE(result.close);
  EXPECT_TRUE(service.handleLine("Q").close);
}

TEST(RigDescription, StateDumpHasTheShapeClientsRead) {
  const std::string dump(rigDumpState());
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < dump.size();) {
    const std::size_t end = dump.find('\n', at);
    lines.push_back(dump.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_GE(lines.size(), 27u);
  EXPECT_EQ(lines[0], "1");  // protocol version: the key=value lines follow
  // VFO A, VFO operation and memory operation, as \get_vfo_list names them.
  EXPECT_EQ(lines[3], "50000.000000 30000000.000000 0x2f -1 -1 0x18000001 0x0");
  EXPECT_EQ(lines[4], "0 0 0 0 0 0 0");
  EXPECT_EQ(lines[5], "0 0 0 0 0 0 0");  // no transmit range
  EXPECT_EQ(lines.back(), "done");
  const std::string caps(rigDumpCaps());
  for (const char* label : {"Can get VFO:\t", "Can set Power Stat:\t", "Can send Morse:\t", "Can send Voice:\t"})
    EXPECT_NE(caps.find(std::string("\n") + label), std::string::npos) << label;
}

}  // namespace
}  // namespace frgcat
