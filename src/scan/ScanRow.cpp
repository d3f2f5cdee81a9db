// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/ScanRow.h"

#include "memory/ChannelFile.h"
#include "receiver/SignalStrength.h"

namespace frgcat {

namespace {

// As splitCsvLine reads it back.
std::string csvField(const std::string& text) {
  const bool plain =
      text.find_first_of(",\"") == std::string::npos &&
      (text.empty() || (text.front() != ' ' && text.back() != ' ' && text.front() != '\t' && text.back() != '\t'));
  if (plain) return text;
  std::string quoted = "\"";
  // A quote inside the text is doubled: a"b becomes "a""b".
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string csvHeader(bool memoryScan) { return std::string(memoryScan ? kMemoryScanHeader : kSweepHeader) + "\n"; }

// The fields must keep the order of the headers in ScanRow.h. The row has to end in exactly one
// line feed, because lastRow in ScanForms.cpp cuts off a single character.
std::string csvRow(const ScanRow& row, bool memoryScan) {
  std::string line;
  if (memoryScan) {
    line += std::to_string(row.channel) + "," + formatKilohertz(row.frequency) + ",";
    // With no setting, mode and filter become two empty fields: the lone comma here and the one
    // before the name keep the row at seven columns.
    if (row.setting)
      line += std::string(modeName(row.setting->mode)) + "," + std::string(filterName(row.setting->filter));
    else line += ",";
    line += "," + csvField(row.name) + ",";
  } else {
    line += formatKilohertz(row.frequency) + ",";
  }
  return line + std::to_string(row.meter) + "," + std::to_string(strengthFromMeter(row.meter)) + "\n";
}

}  // namespace frgcat
