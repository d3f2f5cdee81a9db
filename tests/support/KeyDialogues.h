// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The menu keys' dialogues as one table of cases, played at two levels: the
// main cycle on fakes (tests/screen/MainCycleTest.cpp) and the real program
// against the virtual receiver (tests/e2e/DialoguesTest.cpp).
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace frgcat::testing {

// The status request every pass of the main cycle begins with, as on the line.
inline constexpr const char* kStatusFrame = "00 00 00 00 10 0D";

struct KeyDialogue {
  enum Level { Both, CycleOnly, EndToEndOnly };

  const char* name;
  // Typed as they stand; a step in braces is a key by name ("{Enter}").
  std::vector<std::string> steps;
  // The bytes on the line after the first status request, a frame a string,
  // each with the line end its frame carries (" 0D").
  std::vector<std::string> frames;
  // What the virtual receiver holds afterwards; end to end only.
  std::map<std::string, std::string> state = {};
  bool bell = false;  // end to end only
  Level level = Both;
};

// A failing case named in the test's output.
inline void PrintTo(const KeyDialogue& d, std::ostream* os) { *os << d.name; }

inline const std::vector<KeyDialogue>& keyDialogues() {
  using D = KeyDialogue;
  const std::string S = kStatusFrame;
  static const std::vector<KeyDialogue> cases{
      // Frequency entry ("/").
      {"Frequency14200", {"/", "14200", "{Enter}"}, {"00 00 42 01 0A", S}, {{"frequency", "1420000"}}},
      {"Frequency7050", {"/", "7050", "{Enter}"}, {"00 50 70 00 0A", S}, {{"frequency", "705000"}}},
      {"Frequency999", {"/", "999", "{Enter}"}, {"00 99 09 00 0A", S}, {{"frequency", "99900"}}, false},
      {"Frequency50", {"/", "50", "{Enter}"}, {"00 50 00 00 0A", S}, {{"frequency", "5000"}}, false},
      {"Frequency5", {"/", "5", "{Enter}"}, {"00 05 00 00 0A", S}, {{"frequency", "1420000"}}, false},
      {"FrequencyEnterAlone", {"/", "{Enter}"}, {"00 00 00 00 0A", S}},
      {"Frequency29999", {"/", "29999", "{Enter}"}, {"00 99 99 02 0A", S}, {{"frequency", "2999900"}}, false},
      {"FrequencyRefusedThenTaken",
       {"/", "30000", "{Enter}", "123456", "{Enter}", "14.2", "{Enter}", "1a2", "{Enter}", "7050", "{Enter}"},
       {"00 50 70 00 0A", S},
       {{"frequency", "705000"}},
       true},
      {"FrequencyRefusedThen29999",
       {"/", "30000", "{Enter}", "123456", "{Enter}", "14.2", "{Enter}", "1a2", "{Enter}", "29999", "{Enter}"},
       {"00 99 99 02 0A", S},
       {},
       false,
       D::CycleOnly},
      // Memory channels ("*" recall, "3" store).
      {"RecallChannels",
       {"*", "12", "{Enter}", "53", "{Enter}", "0.4", "{Enter}", "12.5", "{Enter}", "13.5", "{Enter}", "{Enter}"},
       {"00 00 00 0C 02", "00 00 00 35 02", "00 00 00 00 02", "00 00 00 0C 02", "00 00 00 0E 02", "00 00 00 00 02", S},
       {},
       true},
      {"RecallBelowZeroIsErrorFive", {"*", "-1", "{Enter}", "{Enter}"}, {S}},
      {"RecallFarOutIsErrorSix", {"*", "40000", "{Enter}", "{Enter}"}, {S}, {}, true},
      {"StoreChannel", {"3", "5", "{Enter}"}, {"00 00 00 05 03", S}, {{"memory 5", "1420000 1"}}},
      {"StoreEnterAlone", {"3", "{Enter}"}, {"00 00 00 00 03", S}},
      // error 5 at the trap, nothing of the frame sent; ENTER restarts
      {"StoreOutOfRangeIsErrorFive", {"3", "300", "{Enter}", "{Enter}"}, {S}, {}, false, D::CycleOnly},
      // Fast up/down ("-") and fine tuning ("4").
      {"Megahertz",
       {"-", "8", "8", "2", "6", "4", "5"},
       {"00 00 01 00 07", "00 00 01 00 07", "00 00 01 00 08", S},
       {{"frequency", "1520000"}},
       false},
      {"MegahertzUpUpDown",
       {"-", "8", "8", "2", "5"},
       {"00 00 01 00 07", "00 00 01 00 07", "00 00 01 00 08", S},
       {},
       false,
       D::CycleOnly},
      {"MegahertzIgnoresOtherKeys", {"-", "6", "4", "5"}, {S}, {}, false, D::CycleOnly},
      {"FineTune",
       {"4", "6", "6", "4", "8", "2", "5"},
       {"00 00 00 00 8E", "00 00 00 00 8E", "00 00 00 01 8E", S},
       {{"frequency", "1420001"}},
       false},
      {"FineTuneUpDown", {"4", "6", "4", "5"}, {"00 00 00 00 8E", "00 00 00 01 8E", S}, {}, false, D::CycleOnly},
      {"FineTuneIgnoresOtherKeys", {"4", "8", "2", "q", "5"}, {S}, {}, false, D::CycleOnly},
      // Mode ("5"): no status read after it.
      {"ModeUsb", {"5", "5"}, {"00 00 00 01 0C 0D"}, {{"mode", "1"}}},
      {"ModeLsb", {"5", "4"}, {"00 00 00 00 0C 0D"}, {{"mode", "0"}}},
      {"ModeCw", {"5", "6"}, {"00 00 00 02 0C 0D"}, {{"mode", "2"}}},
      {"ModeAmWide", {"5", "1"}, {"00 00 00 04 0C 0D"}, {{"mode", "4"}}},
      {"ModeAmNarrow", {"5", "2"}, {"00 00 00 05 0C 0D"}, {{"mode", "5"}}},
      {"ModeUnknownKey", {"5", "3"}, {}},
      {"ModeCursorKey", {"5", "{Up}"}, {}, {}, false, D::EndToEndOnly},
      // VFO, lock and unlock ("1", "2", "7", "8").
      {"VfoKeyOne", {"1"}, {"00 00 00 00 05", S}, {{"operation", "vfo"}}},
      {"VfoKeyTwo", {"2"}, {"00 00 00 00 05", S}, {{"operation", "vfo"}}},
      {"LockTwice", {"7", "7"}, {"00 00 00 01 04", "00 00 00 01 04"}, {{"lock", "1"}}},
      {"Unlock", {"7", "8"}, {"00 00 00 01 04", "00 00 00 00 04"}, {{"lock", "0"}}, false},
      {"UnlockAlone", {"8"}, {"00 00 00 00 04"}, {}, false, D::CycleOnly},
      {"LockedDialIgnoresTuning",
       {"7", "-", "8", "5"},
       {"00 00 00 01 04", "00 00 01 00 07", S},
       {{"frequency", "1420000"}},
       false},
      // Quit ("Q", in either case) and update ("0"), redraw ("6") and the
      // interface pages ("I").
      {"QuitLowerCase", {"q"}, {}, {}, false, D::CycleOnly},
      {"QuitUpperCase", {"Q"}, {}, {}, false, D::CycleOnly},
      {"UpdateAllInfo", {"0"}, {S}, {}, false, D::CycleOnly},
      {"RedrawThenAnUnknownKey", {"6", "x"}, {}, {}, false, D::CycleOnly},
      {"InterfacePages", {"i", "{Enter}", "{Enter}", "{Enter}"}, {}, {}, false},
      {"InterfacePagesUpperCase", {"I", "{Enter}", "{Enter}", "{Enter}"}, {}, {}, false, D::CycleOnly},
      {"InterfacePagesNumberAndRefusal", {"I", "12", "{Enter}", "abc", "{Enter}", "{Enter}", "{Enter}"}, {}, {}, false},
      {"InterfacePagesRefusalThenNumber",
       {"I", "x", "{Enter}", "1", "{Enter}", "{Enter}", "{Enter}"},
       {},
       {},
       false,
       D::CycleOnly},
  };
  return cases;
}

}  // namespace frgcat::testing
