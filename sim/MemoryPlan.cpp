// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/MemoryPlan.h"

#include <algorithm>
#include <charconv>

#include "sim/Kilohertz.h"
#include "sim/TextLines.h"
#include "sim/model/ModeCodes.h"

namespace frgcat::sim {

namespace {
// Reads a CSV channel plan into records and loads them into a receiver state. The text loses its
// byte-order mark and is cut into meaningful lines, the first of which must be the header. The
// rows after it are split into five fields and checked from left to right; the first fault ends
// the parse with its line number and an empty plan. Row number 0 stands for the VFO, so one
// duplicate check covers channels and VFO alike.
constexpr int kVfoRow = 0;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One field of a CSV row from the front of rest, which is left after its
// comma (more says whether there was one): blanks around a field do not
// count; a field in double quotes keeps everything inside, "" for a quote.
// Returns the field, or the reason the row is malformed in error.
std::string nextField(std::string_view& rest, bool& more, std::string& error) {
  std::size_t at = rest.find_first_not_of(" \t");
  // Nothing but blanks left: the unquoted branch below then finds no comma and gives an empty last
  // field, as for the name in "VFO,14200.00,USB,wide,".
  if (at == std::string_view::npos) at = rest.size();
  std::string field;
  std::size_t end = 0;
  if (at < rest.size() && rest[at] == '"') {
    std::size_t i = at + 1;
    for (;; ++i) {
      if (i >= rest.size()) {
        error = "unclosed quote";
        return {};
      }
      if (rest[i] != '"') {
        field += rest[i];
      } else if (i + 1 < rest.size() && rest[i + 1] == '"') {
        // Two quotes in a row stand for one, and the extra step skips the second: "40 ""m""" reads
        // as 40 "m".
        field += '"';
        ++i;
      } else {
        break;
      }
    }
    end = rest.find_first_not_of(" \t", i + 1);
    if (end != std::string_view::npos && rest[end] != ',') {
      error = "text after a closing quote";
      return {};
    }
  } else {
    end = rest.find(',', at);
    field = trimmed(rest.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (field.find('"') != std::string::npos) {
      error = "a quote in an unquoted field";
      return {};
    }
  }
  // Here end is the comma, or npos at the end of the row. A comma with nothing after it still
  // counts as more, so an empty fifth field does not make the row short.
  more = end != std::string_view::npos;
  rest = more ? rest.substr(end + 1) : std::string_view{};
  return field;
}

// The five fields; a name with a comma must be quoted, as frgcat wants it,
// though the simulator ignores the name. Nothing, with error set, for a
// malformed row.
std::optional<std::vector<std::string>> fields(std::string_view line, std::string& error) {
  std::vector<std::string> out;
  for (int i = 0; i < 5; ++i) {
    bool more = false;
    out.push_back(nextField(line, more, error));
    if (!error.empty()) return std::nullopt;
    if (i < 4 && !more) {
      error = "short row: five fields needed";
      return std::nullopt;
    }
    if (i == 4 && more) {
      error = "long row: five fields only (a name with a comma goes in double quotes)";
      return std::nullopt;
    }
  }
  return out;
}

// The header goes through the same splitter as the rows, so quotes and blanks around its names do
// not matter, but their order and spelling do.
bool isHeader(std::string_view line) {
  std::string error;
  const auto names = fields(line, error);
  if (!names) return false;
  std::string joined;
  for (const std::string& name : *names) joined += (joined.empty() ? "" : ",") + name;
  return joined == kMemoryPlanHeader;
}

std::optional<int> parseChannel(std::string_view text) {
  if (text == "VFO") return kVfoRow;
  if (text.size() > 3) return std::nullopt;  // "052" is channel 52, "0052" no channel
  int channel = 0;
  // from_chars stops at the first character that is no digit, so the end check is what refuses
  // "12a".
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), channel);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (!ReceiverState::isValidChannel(channel)) return std::nullopt;
  return channel;
}

ParsedPlan failure(int line, const std::string& reason) { return {{}, "line " + std::to_string(line) + ": " + reason}; }
}  // namespace

ParsedPlan parseMemoryPlan(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::vector<TextLine> lines = meaningfulLines(text);
  if (lines.empty()) return {{}, "no header \"" + std::string(kMemoryPlanHeader) + "\""};
  if (!isHeader(lines.front().text))
    return failure(lines.front().number, "the header must be \"" + std::string(kMemoryPlanHeader) + "\"");
  ParsedPlan result;
  std::vector<int> seen;
  for (auto line = lines.begin() + 1; line != lines.end(); ++line) {
    std::string error;
    const auto f = fields(line->text, error);
    if (!f) return failure(line->number, error);
    const std::vector<std::string>& row = *f;
    const auto channel = parseChannel(row[0]);
    if (!channel) return failure(line->number, "bad channel " + row[0] + " (1 to 52 or VFO)");
    // Numbers are compared, not text, so "5" and "05" clash, and so do two VFO rows.
    if (std::find(seen.begin(), seen.end(), *channel) != seen.end())
      return failure(line->number, "channel " + row[0] + " given twice");
    seen.push_back(*channel);
    const auto frequency = parseKilohertz(row[1]);
    if (!frequency) return failure(line->number, "bad frequency " + row[1] + " (kHz, 50 to 30000, up to two decimals)");
    // Asked with the wide filter first, so that a wrong mode is reported as such; the second
    // lookup, with the row's own filter, can then fail only for narrow.
    if (!setCodeFor(row[2], "wide")) return failure(line->number, "unknown mode " + row[2]);
    const std::string filter = row[3].empty() ? "wide" : row[3];  // no filter: the wide one
    if (filter != "wide" && filter != "narrow") return failure(line->number, "unknown filter " + filter);
    const auto code = setCodeFor(row[2], filter);
    if (!code) return failure(line->number, row[2] + " has no narrow filter");
    const ChannelRecord record{*frequency, *code};
    if (*channel == kVfoRow) result.plan.vfo = record;
    else result.plan.channels.emplace_back(*channel, record);
  }
  return result;
}

// Without a VFO row the state keeps the frequency and mode it had.
void applyMemoryPlan(ReceiverState& state, const MemoryPlan& plan) {
  for (const auto& [channel, record] : plan.channels) state.preset(channel, record);
  if (plan.vfo) {
    state.tuneTo(plan.vfo->frequency);
    state.setMode(plan.vfo->mode);
  }
}

}  // namespace frgcat::sim
