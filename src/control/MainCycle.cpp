// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/MainCycle.h"

#include <optional>
#include <string>

#include "console/BandLayout.h"
#include "console/Palette.h"
#include "console/Text.h"
#include "control/ErrorTrap.h"
#include "control/KeyTable.h"
#include "control/MainScreen.h"
#include "core/AtScopeEnd.h"
#include "receiver/DialFollower.h"

namespace frgcat {

namespace {

constexpr std::string_view kCtrlC = "\x03";
// A command key typed ahead over and over, as many as a PC's keyboard buffer
// held: each may take a status read, so more would queue up minutes of work.
constexpr std::size_t kMenuTypeAhead = 16;

// Every value of the pass back to its start; the screen is left as it is.
void resetProgramState(Program& program, ErrorTrap& trap) {
  program.link.closeLink();
  program.status = {};
  program.live = {};
  trap.disarm();
}

void showWait(Console& console) {
  console.setColours(palette::kYellow, palette::kBlue, palette::kBlue);
  console.clearWindow();
  console.setPrintWindow(band::kFirstRow, band::kWaitLastRow);
  console.setColours(palette::kBlack, palette::kCyan, palette::kBlue);
  console.clearWindow();
  console.printLine("Wait...");
  console.flush();  // the status read can take seconds: show why
}

// The status read, broken off by Ctrl+C as a question is: "*Break*" and the
// end of the program. A block whose frequency the receiver cannot hold comes
// from a line out of step: shown as read, marked in the band, traced.
void readStatus(Program& program) {
  Console& console = program.console;
  program.link.setReadWatch([&console] {
    if (!console.takeWaitingKey(kCtrlC)) return;
    console.discardKeys();
    console.printText("*Break*");
    throw BreakRequested{};
  });
  {
    const AtScopeEnd unwatched([&program] { program.link.setReadWatch({}); });
    program.status = program.receiver.readStatusBlock();
  }
  const std::uint32_t frequency = program.status.operating().frequency;
  if (!isTunable(frequency))
    program.trace.event("status block: frequency " + std::to_string(frequency) +
                        " x 10 Hz is not one the receiver can hold: the line is out of step");
}

// One poll of the keyboard with the follower served in this wait and no other.
std::string pollServing(Console& console, DialFollower& follower) {
  console.addWaitSource(follower);
  const AtScopeEnd removed([&console, &follower] { console.removeWaitSource(follower); });
  return console.pollCommandKey(kMenuTypeAhead);
}

// One poll of the keyboard; with a follower, it reads the receiver during
// this wait and no other. The band shows what changed, and what the network
// front, when listening, left in the live state.
std::string pollKeyFollowing(Program& program, DialFollower* follower) {
  Console& console = program.console;
  const bool wasAnswering = program.live.answering();
  std::string key = follower != nullptr ? pollServing(console, *follower) : console.pollCommandKey(kMenuTypeAhead);
  if (follower != nullptr && wasAnswering != program.live.answering())
    program.trace.event(program.live.answering()
                            ? "follow: the receiver answers again"
                            : "follow: no answer, next read in " + std::to_string(follower->delayMs()) + " ms");
  if (program.live.takeChanged()) {
    drawFollowedState(console, program.live);
    const std::optional<OperatingData> data = program.live.latestOperating();
    if (follower != nullptr && program.stationAt)
      drawStationRow(console, data && program.live.answering()
                                  ? program.stationAt(data->operating.frequency, data->operating.setting())
                                  : std::string());
  }
  return key;
}

// Polls until a key of the table comes; runs it. Returns where to go next.
After pollAndRun(Program& program) {
  std::optional<DialFollower> follower;
  if (program.followPeriodMs > 0)
    follower.emplace(program.receiver, program.live, program.console.clock(), program.followPeriodMs,
                     program.console.clock().nowMs(), program.freshMs);
  for (;;) {
    const KeyEntry* entry = findKey(upperCase(pollKeyFollowing(program, follower ? &*follower : nullptr)));
    if (entry == nullptr) continue;  // pollKey itself waits briefly on the terminal
    if (entry->command != nullptr) entry->command(program.console, program.receiver);
    if (entry->then == After::Redraw) {
      // A redraw with no command before it is the redraw key: all of the
      // terminal, whatever else wrote on it (a message, a background job).
      if (entry->command == nullptr) program.console.repaintAll();
      drawMainScreen(program);
      program.live.touch();  // what following read stays on the band
      continue;
    }
    if (entry->then == After::PollAgain) continue;
    return entry->then;
  }
}

}  // namespace

void quitScreen(Program& program) {
  program.console.setColours(palette::kLightGrey, palette::kBlack);
  program.console.clearWindow();
}

void runMainCycle(Program& program) {
  ErrorTrap trap;
  for (;;) {
    resetProgramState(program, trap);
    trap.arm();
    try {
      showWait(program.console);
      readStatus(program);
      program.lastError.mended();
      drawMainScreen(program);
      if (pollAndRun(program) == After::Quit) {
        quitScreen(program);
        return;
      }
    } catch (const RunTimeError& error) {
      if (!trap.showAndAwaitEnter(program, error)) throw;
    }
  }
}

}  // namespace frgcat
