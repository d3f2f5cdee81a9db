#include "control/MainScreen.h"

#include "core/Settings.h"

namespace frgcat {

const std::array<std::string_view, 20>& mainMenuLines() {
  static const std::array<std::string_view, 20> lines{
      "                                       CAT program for the FRG-100",
      " Input Frequency ------ [/]            ===========================",
      " Recall channel ------- [*]        This is a free program... Use it at",
      " Fast up/down (1MHz) -- [-]        your own risk, if you don't accept this",
      " VFO operation -------- [1]        please quit the program now...",
      " Channel / VFO -------- [2]        ",
      " VFO to Memory -------- [3]        Press I for information how to make your",
      " Fine tuning ---------- [4]        own CAT interface for the FRG-100.",
      " Mode ----------------- [5]",
      " ---------------------- [6]        Please give me feedback if you like the",
      " Lock ----------------- [7]        the program or have any suggestions.",
      " Unlock --------------- [8]        Next step is to make a channel database",
      " Update all info ------ [0]        so you can change between different data",
      "                                   banks.",
      " Make interface ------- [I]        Also planned is timer function, clock set",
      " Quit ----------------- [Q]        and scan skip set.",
      "",
      settings::kMainContactLine1,
      settings::kMainContactLine2,
      "",
  };
  return lines;
}

float frequencyKHz(const StatusBlock& status) { return inKilohertz(status.operating().frequency); }

void paintMainScreen(Screen& screen, float frequency) {
  screen.setPrintWindow(1, 21);
  screen.setColours(14, 1, 1);
  screen.clearWindow();
  for (std::string_view line : mainMenuLines()) screen.printLine(line);
  screen.setPrintWindow(22, 25);
  screen.setColours(0, 3, 1);
  screen.clearWindow();
  screen.locate(22, 30);
  screen.printText("Frequency: ");
  screen.printUsing("#####.##", frequency);
}

void drawMainScreen(Program& program) {
  paintMainScreen(program.console.screen(), frequencyKHz(program.status));
}

}  // namespace frgcat
