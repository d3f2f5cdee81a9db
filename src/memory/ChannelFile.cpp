// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/ChannelFile.h"

#include <charconv>
#include <cstdio>
#include <map>

#include "core/TextLines.h"
#include "memory/CsvLine.h"

namespace frgcat {

namespace {

// Turns the text of a channel list into checked rows, and a status block back into text of the
// same form. Parsing goes line by line and notes a problem for a bad line instead of stopping, so
// one pass reports on the whole file. The field checks return a reason or nothing, and a row is
// kept only when none objects. Frequencies are whole hundredths of a kHz in both directions, so no
// rounding creeps in.
constexpr std::size_t kFieldCount = 5;

// A field as a message shows it: a control byte (a NUL would end the
// message there) as \x00 and the like.
std::string quoted(std::string_view text) {
  std::string shown = "\"";
  for (const char c : text) {
    // Through unsigned char, so that bytes from 0x80 up, as in UTF-8 text, are not negative and
    // pass through unescaped.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
      continue;
    }
    // Backslash, x, two hex digits and the closing NUL make five.
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    shown += escape;
  }
  return shown + "\"";
}

// False for empty text. Ruling out signs and spaces here lets the callers ignore the result of
// from_chars.
bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Each check returns the reason a field is wrong, or nothing.
std::optional<std::string> readChannel(std::string_view text, int& channel) {
  if (text == "VFO") {
    channel = kVfoRow;
    return std::nullopt;
  }
  // Three digits cannot overflow an int. Leading zeros pass within that length: 007 is channel 7,
  // 0007 is refused.
  if (!allDigits(text) || text.size() > 3) return "channel " + quoted(text) + " is not 1 to 52 or VFO";
  channel = 0;
  std::from_chars(text.data(), text.data() + text.size(), channel);
  if (channel < 1 || channel > kChannelCount) return "channel " + std::string(text) + " is not 1 to 52 or VFO";
  return std::nullopt;
}

std::optional<std::string> readFrequency(std::string_view text, std::uint32_t& frequency) {
  const std::optional<std::uint32_t> parsed = parseKilohertz(text);
  if (!parsed) return "frequency " + quoted(text) + " is not kHz with up to two decimals";
  if (*parsed < kLowestFrequency || *parsed > kHighestFrequency)
    return "frequency " + std::string(text) + " kHz is outside 50 to 30000 kHz";
  frequency = *parsed;
  return std::nullopt;
}

std::optional<std::string> readSetting(std::string_view modeText, std::string_view filterText, ModeSetting& setting) {
  const std::optional<Mode> mode = modeFromName(modeText);
  if (!mode) return "mode " + quoted(modeText) + " is not LSB, USB, CW, AM or FM";
  // An empty filter field stays wide.
  Filter filter = Filter::Wide;
  if (filterText == "narrow") filter = Filter::Narrow;
  else if (!filterText.empty() && filterText != "wide")
    return "filter " + quoted(filterText) + " is not wide or narrow";
  if (filter == Filter::Narrow && *mode != Mode::Cw && *mode != Mode::Am)
    return std::string(modeName(*mode)) + " has no narrow filter";
  // Set only once mode and filter have both passed, so a refusal leaves the caller's setting
  // alone.
  setting = {*mode, filter};
  return std::nullopt;
}

bool isSkipped(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  // The npos test must come first: a blank line has no character to index.
  return first == std::string_view::npos || line[first] == '#';
}

// The header as fields, so that a spreadsheet's quoting of it is no matter.
bool isHeader(std::string_view line) {
  // Split once, at the first call, and kept for later ones.
  static const std::vector<std::string> kNames = splitCsvLine(kChannelFileHeader).fields;
  const CsvLine fields = splitCsvLine(line);
  return fields.error.empty() && fields.fields == kNames;
}

std::string rowName(int channel) { return channel == kVfoRow ? "the VFO row" : "channel " + std::to_string(channel); }

}  // namespace

ChannelFile parseChannelFile(std::string_view text) {
  ChannelFile file;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // Left in place, the mark would become part of the first header field and the header would not
  // match.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  bool headerSeen = false;
  std::map<int, int> lineOfChannel;
  int lineNumber = 0;
  while (!text.empty()) {
    // Counted before anything is skipped, so blank and comment lines keep the numbers in step with
    // the file.
    ++lineNumber;
    const std::string_view line = takeLine(text);
    if (isSkipped(line)) continue;
    auto problem = [&](std::string reason) { file.problems.push_back({lineNumber, std::move(reason)}); };
    if (!headerSeen) {
      // Set even when the header is wrong: that is reported once, and the lines after it are still
      // checked as rows.
      headerSeen = true;
      if (!isHeader(line)) problem("the first line is not the header " + std::string(kChannelFileHeader));
      continue;
    }
    CsvLine fields = splitCsvLine(line);
    if (!fields.error.empty()) {
      problem(fields.error);
      continue;
    }
    if (fields.fields.size() != kFieldCount) {
      problem(std::to_string(fields.fields.size()) + " fields, not the 5 of " + std::string(kChannelFileHeader));
      continue;
    }
    ChannelRow row;
    row.line = lineNumber;
    std::optional<std::string> reason = readChannel(fields.fields[0], row.channel);
    // Each check runs only if those before it passed, so a line yields at most one problem, its
    // leftmost.
    if (!reason) reason = readFrequency(fields.fields[1], row.frequency);
    if (!reason) reason = readSetting(fields.fields[2], fields.fields[3], row.setting);
    if (!reason) {
      const auto [earlier, fresh] = lineOfChannel.emplace(row.channel, lineNumber);
      if (!fresh) reason = rowName(row.channel) + " is already on line " + std::to_string(earlier->second);
    }
    if (reason) {
      problem(*reason);
      continue;
    }
    row.name = std::move(fields.fields[4]);
    file.rows.push_back(std::move(row));
  }
  // Reached when the text is empty or holds only blank and comment lines.
  if (!headerSeen) file.problems.push_back({1, "no header " + std::string(kChannelFileHeader)});
  return file;
}

namespace {
// One row of the saved file, or the reason the record cannot be one.
std::optional<std::string> appendRow(std::string& text, std::string_view channel, const Record& record) {
  const std::optional<ModeSetting> setting = record.setting();
  if (!setting) return "mode byte " + std::to_string(record.modeByte) + " is not one frgcat knows";
  if (record.frequency < kLowestFrequency || record.frequency > kHighestFrequency)
    return formatKilohertz(record.frequency) + " kHz is outside 50 to 30000 kHz";
  // Appended only after both checks, so a refused record leaves no part of a row. The last comma
  // stands for an empty name, the fifth field that parsing insists on.
  text += std::string(channel) + "," + formatKilohertz(record.frequency) + "," + std::string(modeName(setting->mode)) +
          "," + std::string(filterName(setting->filter)) + ",\n";
  return std::nullopt;
}
}  // namespace

ChannelFileText formatChannelFile(const StatusBlock& block) {
  ChannelFileText file;
  file.text = std::string(kChannelFileHeader) + "\n";
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    const std::optional<Record> record = block.channel(channel);
    // A channel without a record is left out and is no problem.
    if (!record) continue;
    if (auto problem = appendRow(file.text, std::to_string(channel), *record))
      file.problems.push_back("channel " + std::to_string(channel) + ": " + *problem);
  }
  if (auto problem = appendRow(file.text, "VFO", block.vfo())) file.problems.push_back("the VFO: " + *problem);
  return file;
}

VfoRowText formatVfoToPutBack(const StatusBlock& block) {
  VfoRowText vfo;
  if (auto problem = appendRow(vfo.row, "VFO", block.vfo())) return {{}, "the VFO: " + *problem};
  // With the line end gone, the words added next land in the empty name field. They hold no comma
  // or quote, so they need no CSV quoting.
  vfo.row.pop_back();  // the line end
  vfo.row += "the VFO before the load";
  if (block.memoryOperation())
    vfo.row += " (memory operation on channel " + std::to_string(block.currentChannel()) + ")";
  return vfo;
}

std::string formatKilohertz(std::uint32_t frequency) {
  const std::uint32_t hundredths = frequency % 100;
  // Two decimals in every case: 710005 gives 7100.05 and 710000 gives 7100.00.
  return std::to_string(frequency / 100) + (hundredths < 10 ? ".0" : ".") + std::to_string(hundredths);
}

std::optional<std::uint32_t> parseKilohertz(std::string_view text) {
  const std::size_t point = text.find('.');
  // Without a point, find gives npos and substr takes the whole text.
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Seven digits keep the result within 32 bits: 9999999.99 becomes 999999999.
  if (!allDigits(whole) || whole.size() > 7) return std::nullopt;
  // A point needs digits on both sides: "7100." and ".5" are both refused.
  if (point != std::string_view::npos && (!allDigits(decimals) || decimals.size() > 2)) return std::nullopt;
  std::uint32_t kilohertz = 0;
  std::from_chars(whole.data(), whole.data() + whole.size(), kilohertz);
  std::uint32_t hundredths = 0;
  if (!decimals.empty()) {
    std::from_chars(decimals.data(), decimals.data() + decimals.size(), hundredths);
    // A single decimal is tenths: 7100.5 gives 50 and so 710050, while 7100.05 gives 710005.
    if (decimals.size() == 1) hundredths *= 10;
  }
  return kilohertz * 100 + hundredths;
}

}  // namespace frgcat
