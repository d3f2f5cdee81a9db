// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/LoadPlan.h"

#include <algorithm>
#include <cstdio>

#include "receiver/ReceiverLine.h"

namespace frgcat {

namespace {

// Turns channel rows and the receiver's status block into an ordered list of steps, and those
// steps into frames, line times and readable text. planLoad fixes the opening, the store order and
// the end state. closing then works out the last steps from how many channels were really stored,
// so a load stopped midway can be wound up from the same plan. Timing and the dry-run text both go
// through stepFrame, so they describe the same frames for the same line-end setting.
constexpr double kByteSeconds = static_cast<double>(line::kBitsPerByte) / line::kBitsPerSecond;
constexpr double kLineEndQuietSeconds = line::kLineEndQuietMs / 1000.0;

// "CW narrow" for 3: the setting the receiver module gives that code.
std::string settingOfCode(std::uint32_t code) {
  // No reverse table is kept: each mode and filter pair is encoded with modeSetCode until one
  // gives the code. Wide is tried first, so a code shared by both filters is found there.
  for (const Mode mode : {Mode::Lsb, Mode::Usb, Mode::Cw, Mode::Am, Mode::Fm})
    for (const Filter filter : {Filter::Wide, Filter::Narrow})
      if (modeSetCode({mode, filter}) == code) {
        // The filter is named only where it changes the code; otherwise the mode name stands
        // alone.
        const bool twoFilters = modeSetCode({mode, Filter::Wide}) != modeSetCode({mode, Filter::Narrow});
        return std::string(modeName(mode)) + (twoFilters ? " " + std::string(filterName(filter)) : "");
      }
  return "unknown";
}

// When the record's mode byte has no known setting, modeCode stays empty and closing sends the
// frequency without a mode frame.
LoadEnd endFrom(const Record& record, std::optional<std::uint8_t> recall) {
  LoadEnd end{record.frequency, std::nullopt, recall};
  if (const std::optional<ModeSetting> setting = record.setting()) end.modeCode = modeSetCode(*setting);
  return end;
}

// The channel rows in the order they are stored: grouped by mode, the groups
// in the order their modes first appear, the one in the mode the VFO ends in
// last; file order within a group.
std::vector<const ChannelRow*> storingOrder(const std::vector<ChannelRow>& rows, std::optional<std::uint8_t> endCode) {
  // Set codes are grouped here, not modes, so CW wide and CW narrow form two groups if their codes
  // differ. The pointers returned point into rows, which must outlive them unchanged.
  std::vector<std::uint8_t> codes;
  for (const ChannelRow& row : rows) {
    const std::uint8_t code = modeSetCode(row.setting);
    if (row.channel != kVfoRow && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  // Moving the end mode's group last spares the mode frame in closing. With rows LSB, AM, LSB, USB
  // and a VFO ending in LSB, the groups LSB, AM, USB become AM, USB, LSB. An empty endCode differs
  // from every code, so the order then stays as it was.
  std::stable_partition(codes.begin(), codes.end(), [&](std::uint8_t code) { return code != endCode; });
  std::vector<const ChannelRow*> order;
  for (const std::uint8_t code : codes)
    for (const ChannelRow& row : rows)
      if (row.channel != kVfoRow && modeSetCode(row.setting) == code) order.push_back(&row);
  return order;
}

}  // namespace

LoadPlan planLoad(const std::vector<ChannelRow>& rows, const StatusBlock* before) {
  LoadPlan plan;
  std::optional<std::uint8_t> recall;
  if (before != nullptr && before->memoryOperation()) {
    // The channel to recall is noted only in memory operation; in VFO operation recall stays empty
    // and closing ends on the VFO.
    plan.opening.push_back({LoadStep::Kind::VfoOperation});
    recall = static_cast<std::uint8_t>(before->currentChannel());
  }
  const auto vfoRow =
      std::find_if(rows.begin(), rows.end(), [](const ChannelRow& row) { return row.channel == kVfoRow; });
  // A VFO row replaces the frequency and mode of the block, but the recall still comes from the
  // block. If there are several VFO rows, the first counts.
  if (vfoRow != rows.end()) plan.end = LoadEnd{vfoRow->frequency, modeSetCode(vfoRow->setting), recall};
  else if (before != nullptr) plan.end = endFrom(before->vfo(), recall);

  // Empty until the first channel, so that one gets a mode frame whatever mode the receiver is in.
  // After it, channels in the same mode carry only a frequency and a store.
  std::optional<std::uint8_t> modeNow;
  for (const ChannelRow* row : storingOrder(rows, plan.end ? plan.end->modeCode : std::nullopt)) {
    const std::uint8_t code = modeSetCode(row->setting);
    ChannelSteps channel{row->channel, row->line, code, {{LoadStep::Kind::SetFrequency, row->frequency}}};
    if (modeNow != code) channel.steps.push_back({LoadStep::Kind::SetMode, code});
    channel.steps.push_back({LoadStep::Kind::Store, static_cast<std::uint32_t>(row->channel)});
    modeNow = code;
    plan.channels.push_back(std::move(channel));
  }
  return plan;
}

// done counts the stored channels from the front of channels and must not exceed their number, or
// at() throws.
std::vector<LoadStep> LoadPlan::closing(std::size_t done) const {
  std::vector<LoadStep> steps;
  if (!end) return steps;
  // With nothing stored the mode is taken as unknown, so a known end mode is sent. Otherwise the
  // last stored channel tells the mode: after stopping on an AM channel with an LSB end, a mode
  // frame is needed, though a full load would have ended on the LSB group.
  const std::optional<std::uint8_t> modeNow =
      done == 0 ? std::nullopt : std::optional<std::uint8_t>(channels.at(done - 1).modeCode);
  steps.push_back({LoadStep::Kind::SetFrequency, end->frequency});
  if (end->modeCode && end->modeCode != modeNow) steps.push_back({LoadStep::Kind::SetMode, *end->modeCode});
  // The recall goes last because the frequency and mode before it are meant for the VFO, not for a
  // recalled channel.
  if (end->recall) steps.push_back({LoadStep::Kind::Recall, *end->recall});
  return steps;
}

namespace {
CatFrame tableFrame(const LoadStep& step) {
  const auto byte = static_cast<std::uint8_t>(step.value);
  switch (step.kind) {
    case LoadStep::Kind::VfoOperation: return frames::kVfoOperation;
    case LoadStep::Kind::SetMode: return frames::mode(byte);
    case LoadStep::Kind::Store: return frames::vfoToMemory(byte);
    case LoadStep::Kind::Recall: return frames::recallMemoryChannel(byte);
    // The frequency does not fit the byte the other kinds use, so it leaves the switch and passes
    // step.value whole.
    case LoadStep::Kind::SetFrequency: break;
  }
  return frames::setFrequency(step.value);
}

// A bare frame is counted as 5 bytes with no pause; one with a line end as 6 bytes plus the quiet
// time.
double frameSeconds(const CatFrame& frame) {
  return (frame.withLineEnd ? 6 : 5) * kByteSeconds + (frame.withLineEnd ? kLineEndQuietSeconds : 0);
}
}  // namespace

CatFrame stepFrame(const LoadStep& step, LineEnds lineEnds) { return asSent(tableFrame(step), lineEnds); }

std::string describeStep(const LoadStep& step) {
  switch (step.kind) {
    case LoadStep::Kind::VfoOperation: return "VFO operation";
    case LoadStep::Kind::SetFrequency: return "set frequency " + formatKilohertz(step.value) + " kHz";
    case LoadStep::Kind::SetMode: return "mode " + std::to_string(step.value) + " (" + settingOfCode(step.value) + ")";
    case LoadStep::Kind::Store: return "VFO to channel " + std::to_string(step.value);
    case LoadStep::Kind::Recall: return "recall channel " + std::to_string(step.value);
  }
  return {};
}

double lineSeconds(const std::vector<LoadStep>& steps, LineEnds lineEnds) {
  double seconds = 0;
  for (const LoadStep& step : steps) seconds += frameSeconds(stepFrame(step, lineEnds));
  return seconds;
}

// The answer follows the request at once: the quiet after its line end is
// the next request's to keep.
double statusReadSeconds(LineEnds lineEnds) {
  // A bare request makes 5 + 292 = 297 bytes in all.
  const int requestBytes = asSent(frames::kStatusUpdate, lineEnds).withLineEnd ? 6 : 5;
  return (requestBytes + StatusBlock::kSize) * kByteSeconds;
}

namespace {

std::string frameText(const CatFrame& frame) {
  // Five hex pairs with four blanks take 14 characters, the suffix 3 and the closing null 1: 18 of
  // the 24. The blank suffix is as wide as " 0D", so the descriptions line up.
  char text[24];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X%s", frame.p1, frame.p2, frame.p3, frame.p4, frame.opcode,
                frame.withLineEnd ? " 0D" : "   ");
  return text;
}

// The frames as the load sends them: bare.
std::string stepLines(const std::vector<LoadStep>& steps) {
  std::string text;
  for (const LoadStep& step : steps)
    text += frameText(stepFrame(step, LineEnds::None)) + "  " + describeStep(step) + "\n";
  return text;
}

}  // namespace

std::string loadFramesText(const std::vector<ChannelRow>& rows, const std::string& shown) {
  // Without a block the plan has no opening and no recall, so the text below adds those two
  // itself, marked as conditional.
  const LoadPlan plan = planLoad(rows, nullptr);
  std::string text = "# The frames a load of " + shown + " would send; nothing is sent now.\n";
  text += frameText(asSent(frames::kStatusUpdate, LineEnds::None)) + "  status request\n";
  text += "# Only when the receiver is in memory operation:\n";
  text += stepLines({{LoadStep::Kind::VfoOperation}});
  for (const ChannelSteps& channel : plan.channels) {
    text += "# line " + std::to_string(channel.line) + ": channel " + std::to_string(channel.channel) + "\n";
    text += stepLines(channel.steps);
  }
  if (plan.end) {
    text += "# The VFO as the VFO row has it:\n" + stepLines(plan.closing(plan.channels.size()));
  } else {
    text += "# The VFO back to the frequency and mode it had, as the status request shows them.\n";
  }
  text += "# Only when the receiver was in memory operation: recall the channel it was on (02).\n";
  text +=
      frameText(asSent(frames::kStatusUpdate, LineEnds::None)) + "  status request, to compare every channel written\n";
  return text;
}

}  // namespace frgcat
