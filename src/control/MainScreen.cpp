// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/MainScreen.h"

#include <algorithm>
#include <cstdio>

#include "console/BandLayout.h"
#include "console/Cp437.h"
#include "console/Palette.h"
#include "console/ScreenTexts.h"
#include "control/KeyTable.h"

namespace frgcat {

namespace {
// Draws the main screen as two areas: a menu made of fixed notes and the key table's fields, and a
// band below it that is rewritten in place while the dial is followed. drawMainScreen sets the
// window and colours that drawFollowedState and drawStationRow print into, so it has to run first.
// Those two set neither; they blank what they replace and, once they have drawn, leave the cursor
// at the start of the state row.
constexpr std::string_view kLineFaultText = "not a frequency the receiver can hold: check the line";
// The text has 53 characters, so on 80 columns 13 blanks stay left of it and 14 right; a changed
// text needs a new column.
constexpr int kLineFaultColumn = 14;  // centred
constexpr std::string_view kNoAnswerText = "no answer from the receiver";
constexpr int kMeterCells = 15;
constexpr int kMeterStep = 0x10;
constexpr char kFullCell = '\xDB';
constexpr char kEmptyCell = '\xB0';

// Only CW and AM get a filter suffix. A mode byte that record.setting() cannot interpret is shown
// raw, so 0x1F becomes "0x1F" and the reading is still visible.
std::string modeField(const Record& record) {
  std::string field;
  if (const std::optional<ModeSetting> setting = record.setting()) {
    field = modeName(setting->mode);
    if (setting->mode == Mode::Cw || setting->mode == Mode::Am)
      field += setting->filter == Filter::Narrow ? "-N" : "-W";
  } else {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", record.modeByte);
    field = hex;
  }
  // The fixed width keeps the meter at the same column whatever the mode.
  field.resize(6, ' ');
  return field;
}

// The menu area's text beside the keys' fields (and whole rows where there
// is no key), rows 1 to 20; each key's field comes from the key table.
constexpr std::array<std::string_view, 20> kMenuNotes{
    "                                       CAT program for the FRG-100",
    "            ===========================",
    "        This is a free program... Use it at",
    "        your own risk, if you don't accept this",
    "        please quit the program now...",
    "        ",
    "        Press I for information how to make your",
    "        own CAT interface for the FRG-100.",
    "",
    "        Please give me feedback if you like the",
    "        the program or have any suggestions.",
    "        Next step is to make a channel database",
    "        so you can change between different data",
    "                                   banks.",
    "        Also planned is timer function, clock set",
    "        and scan skip set.",
    "",
    settings::kMainContactLine1,
    settings::kMainContactLine2,
    "",
};

void lineFaultMark(Console& console) {
  console.locate(band::kStateRow, kLineFaultColumn);
  console.printText(kLineFaultText);
}
}  // namespace

const std::array<std::string, 20>& mainMenuLines() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  static const std::array<std::string, 20> lines = [] {
    std::array<std::string, 20> built;
    for (std::size_t row = 0; row < built.size(); ++row) built[row] = kMenuNotes[row];
    for (const KeyEntry& entry : keyTable()) {
      // menuRow counts from 1. A row outside 1 to 20 makes at() throw instead of writing past the
      // array: row 0 turns into a huge index.
      std::string& line = built.at(static_cast<std::size_t>(entry.menuRow - 1));
      // The field goes in front and pushes the note right, so a note's leading blanks count from
      // the end of the field, not from column 1.
      line.insert(0, menuKeyField(entry));
    }
    return built;
  }();
  return lines;
}

float frequencyKHz(const StatusBlock& status) { return inKilohertz(status.operating().frequency); }

// The window and colours are set before each clear because the clear works with them. The band
// comes second, so its window and colours are the ones left for later prints.
void paintMainScreen(Screen& screen, float frequency) {
  screen.setPrintWindow(band::kMenuFirstRow, band::kMenuLastRow);
  screen.setColours(palette::kYellow, palette::kBlue, palette::kBlue);
  screen.clearWindow();
  for (std::string_view line : mainMenuLines()) screen.printLine(line);
  screen.setPrintWindow(band::kFirstRow, band::kLastRow);
  screen.setColours(palette::kBlack, palette::kCyan, palette::kBlue);
  screen.clearWindow();
  screen.locate(band::kFirstRow, band::kQuestionColumn);
  screen.printText("Frequency: ");
  screen.printUsing(band::kFrequencyPicture, frequency);
}

void drawMainScreen(Program& program) {
  paintMainScreen(program.console.screen(), frequencyKHz(program.status));
  if (!isTunable(program.status.operating().frequency)) {
    lineFaultMark(program.console);
    // Printing the mark moved the cursor along the row; this brings it back.
    program.console.locate(band::kStateRow, 1);
  }
}

std::string followedLine(const OperatingData& data, std::optional<MeterReading> meter) {
  std::string line = modeField(data.operating);
  if (!meter) return line.substr(0, line.find_last_not_of(' ') + 1);
  line += "S ";
  // A meter value of 0x7F gives 127 / 16 = 7 full cells and 8 empty; 0xF0 to 0xFF fill all 15. The
  // cap keeps the count of empty cells from going below zero.
  const int full = std::min(kMeterCells, meter->value / kMeterStep);
  line.append(static_cast<std::size_t>(full), kFullCell);
  line.append(static_cast<std::size_t>(kMeterCells - full), kEmptyCell);
  char hex[8];
  std::snprintf(hex, sizeof hex, " 0x%02X", meter->value);
  return line + hex;
}

std::string stationLine(const std::string& station) {
  if (station.empty()) return {};
  // Converted before the cut: in code page 437 a character is one byte, so a size in bytes is a
  // width in columns and no character is split.
  std::string line = cp437FromUtf8("On air: " + station);
  constexpr std::size_t kRoom = 81 - band::kFollowColumn;
  if (line.size() > kRoom) line.resize(kRoom);
  return line;
}

void drawStationRow(Console& console, const std::string& station) {
  console.locate(band::kStationRow, 1);
  // The whole row is blanked first, so the tail of a longer station name does not stay behind a
  // shorter one.
  console.printText(std::string(80, ' '));
  const std::string line = stationLine(station);
  if (!line.empty()) {
    console.locate(band::kStationRow, band::kFollowColumn);
    console.printText(line);
  }
  console.locate(band::kStateRow, 1);
}

// With no reading yet but a receiver that fails to answer, the frequency field is left alone and
// only the state row changes.
void drawFollowedState(Console& console, const LiveState& live) {
  const std::optional<OperatingData> data = live.latestOperating();
  if (!data && live.answering()) return;  // nothing read yet: the band stays as drawn
  if (data) {
    // A reading too wide for the picture prints wider ("%167772.16"): the
    // rest of the row goes first, so no digit of it outlives the next one.
    console.locate(band::kFirstRow, band::kFrequencyColumn);
    console.printText(std::string(81 - band::kFrequencyColumn, ' '));
    console.locate(band::kFirstRow, band::kFrequencyColumn);
    console.printUsing(band::kFrequencyPicture, inKilohertz(data->operating.frequency));
  }
  console.locate(band::kStateRow, 1);
  console.printText(std::string(80, ' '));  // the cursor waits at column 81: nothing scrolls
  // Silence is tested first: the last reading may still be there, and its mode and meter must not
  // look current. The three texts start at different columns, which is why the row was blanked
  // above.
  if (!live.answering()) {
    console.locate(band::kStateRow, band::kFollowColumn);
    console.printText(kNoAnswerText);
  } else if (data && !isTunable(data->operating.frequency)) {
    lineFaultMark(console);
  } else if (data) {
    console.locate(band::kStateRow, band::kFollowColumn);
    console.printText(followedLine(*data, live.latestMeter()));
  }
  console.locate(band::kStateRow, 1);
}

}  // namespace frgcat
