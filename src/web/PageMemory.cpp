// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/PageMemory.h"

#include "memory/ChannelFile.h"
#include "memory/ChannelLoader.h"
#include "memory/LoadPlan.h"

namespace frgcat {

namespace {

// Turns a status block into the page's JSON table, checks an uploaded channel file, and loads
// checked rows into the receiver. Reading, checking and loading share no state: rows that
// checkUpload accepts have to be handed to loadChannels by the caller. The outcomes of checking
// and loading come back as text a page can show.
std::string channelList(const std::vector<int>& channels) {
  std::string list;
  for (const int channel : channels) list += (list.empty() ? "" : ", ") + std::to_string(channel);
  return list;
}

}  // namespace

// Empty channels still get a row, so the array runs without gaps from 1 to kChannelCount.
nlohmann::json memoryTable(const StatusBlock& block) {
  nlohmann::json table;
  table["type"] = "memories";
  nlohmann::json channels = nlohmann::json::array();
  for (int number = 1; number <= kChannelCount; ++number) {
    nlohmann::json row;
    row["channel"] = number;
    if (const std::optional<Record> record = block.channel(number)) {
      row["khz"] = formatKilohertz(record->frequency);
      if (const std::optional<ModeSetting> setting = record->setting()) {
        row["mode"] = std::string(modeName(setting->mode));
        row["filter"] = std::string(filterName(setting->filter));
      }
    } else {
      row["empty"] = true;
    }
    channels.push_back(row);
  }
  table["channels"] = channels;
  const ChannelFileText file = formatChannelFile(block);
  // When formatting meets problems the text is withheld, so a partial file is not offered as a
  // complete one.
  table["csv"] = file.problems.empty() ? file.text : std::string();
  table["problems"] = file.problems;
  return table;
}

CheckedUpload checkUpload(std::string_view csv) {
  CheckedUpload checked;
  const ChannelFile file = parseChannelFile(csv);
  for (const RowProblem& problem : file.problems)
    checked.problems.push_back("line " + std::to_string(problem.line) + ": " + problem.reason);
  // Rows and the dry run stay empty unless every line parsed, so one bad line holds back the whole
  // file.
  if (!checked.problems.empty()) return checked;
  if (file.rows.empty()) {
    checked.problems.emplace_back("the file holds no rows");
    return checked;
  }
  checked.rows = file.rows;
  checked.dryRun = loadFramesText(file.rows, "the uploaded file");
  return checked;
}

std::string loadChannels(Receiver& receiver, const std::vector<ChannelRow>& rows) {
  ChannelLoader loader(receiver, rows);
  const LoadOutcome outcome = loader.run();
  // Counted from what the loader wrote, not from the rows handed in.
  const std::size_t count = loader.written().size();
  switch (outcome.result) {
    case LoadOutcome::Result::Loaded:
      return std::to_string(count) + (count == 1 ? " channel" : " channels") + " loaded and read back as written";
    case LoadOutcome::Result::NotReadBack:
      return "channels that do not read back as written: " + channelList(outcome.notReadBack);
    case LoadOutcome::Result::DialLocked: return "the dial is locked: unlock it and load again; nothing written";
    case LoadOutcome::Result::Interrupted: break;
  }
  // An interrupted load leaves the switch and ends here, naming the channels already changed.
  return "stopped; channels written: " + channelList(loader.written());
}

}  // namespace frgcat
