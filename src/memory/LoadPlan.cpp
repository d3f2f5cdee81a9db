#include "memory/LoadPlan.h"


namespace frgcat {

namespace {

constexpr double kByteSeconds = 11.0 / 4800;
constexpr double kLineEndQuietSeconds = CatLink::LineEndQuietMs / 1000.0;

// "CW narrow" for 3: the setting the receiver module gives that code.
std::string settingOfCode(std::uint32_t code) {
  for (const Mode mode : {Mode::Lsb, Mode::Usb, Mode::Cw, Mode::Am, Mode::Fm})
    for (const Filter filter : {Filter::Wide, Filter::Narrow})
      if (modeSetCode({mode, filter}) == code) {
        const bool twoFilters = modeSetCode({mode, Filter::Wide}) != modeSetCode({mode, Filter::Narrow});
        return std::string(modeName(mode)) + (twoFilters ? " " + std::string(filterName(filter)) : "");
      }
  return "unknown";
}

std::uint8_t bcd(std::uint32_t twoDigits) { return static_cast<std::uint8_t>((twoDigits / 10) << 4 | twoDigits % 10); }

LoadEnd endFrom(const Record& record, std::optional<std::uint8_t> recall) {
  LoadEnd end{record.frequency, std::nullopt, recall};
  if (const std::optional<ModeSetting> setting = record.setting()) end.modeCode = modeSetCode(*setting);
  return end;
}

}  // namespace

LoadPlan planLoad(const std::vector<ChannelRow>& rows, const StatusBlock* before) {
  LoadPlan plan;
  std::optional<std::uint8_t> modeNow;
  const ChannelRow* vfoRow = nullptr;
  for (const ChannelRow& row : rows) {
    if (row.channel == kVfoRow) {
      vfoRow = &row;
      continue;
    }
    const std::uint8_t code = modeSetCode(row.setting);
    ChannelSteps channel{row.channel, code, {{LoadStep::Kind::SetFrequency, row.frequency}}};
    if (modeNow != code) channel.steps.push_back({LoadStep::Kind::SetMode, code});
    channel.steps.push_back({LoadStep::Kind::Store, static_cast<std::uint32_t>(row.channel)});
    modeNow = code;
    plan.channels.push_back(std::move(channel));
  }
  std::optional<std::uint8_t> recall;
  if (before != nullptr && before->memoryOperation()) {
    plan.opening.push_back({LoadStep::Kind::VfoOperation});
    recall = static_cast<std::uint8_t>(before->currentChannel());
  }
  if (vfoRow != nullptr)
    plan.end = LoadEnd{vfoRow->frequency, modeSetCode(vfoRow->setting), recall};
  else if (before != nullptr)
    plan.end = endFrom(before->vfo(), recall);
  return plan;
}

std::vector<LoadStep> LoadPlan::closing(std::size_t done) const {
  std::vector<LoadStep> steps;
  if (!end) return steps;
  const std::optional<std::uint8_t> modeNow =
      done == 0 ? std::nullopt : std::optional<std::uint8_t>(channels.at(done - 1).modeCode);
  steps.push_back({LoadStep::Kind::SetFrequency, end->frequency});
  if (end->modeCode && end->modeCode != modeNow) steps.push_back({LoadStep::Kind::SetMode, *end->modeCode});
  if (end->recall) steps.push_back({LoadStep::Kind::Recall, *end->recall});
  return steps;
}

CatFrame stepFrame(const LoadStep& step) {
  const auto byte = static_cast<std::uint8_t>(step.value);
  switch (step.kind) {
    case LoadStep::Kind::VfoOperation: return frames::vfoOperation;
    case LoadStep::Kind::SetMode: return frames::mode(byte);
    case LoadStep::Kind::Store: return frames::vfoToMemory(byte);
    case LoadStep::Kind::Recall: return frames::recallMemoryChannel(byte);
    case LoadStep::Kind::SetFrequency: break;
  }
  // Eight BCD digits of the 10 Hz units, the lowest pair first.
  const std::uint32_t f = step.value;
  return {bcd(f % 100), bcd(f / 100 % 100), bcd(f / 10'000 % 100), bcd(f / 1'000'000 % 100), 0x0A, false};
}

std::string describeStep(const LoadStep& step) {
  switch (step.kind) {
    case LoadStep::Kind::VfoOperation: return "VFO operation";
    case LoadStep::Kind::SetFrequency: return "set frequency " + formatKilohertz(step.value) + " kHz";
    case LoadStep::Kind::SetMode:
      return "mode " + std::to_string(step.value) + " (" + settingOfCode(step.value) + ")";
    case LoadStep::Kind::Store: return "VFO to channel " + std::to_string(step.value);
    case LoadStep::Kind::Recall: return "recall channel " + std::to_string(step.value);
  }
  return {};
}

double lineSeconds(const std::vector<LoadStep>& steps) {
  double seconds = 0;
  for (const LoadStep& step : steps) {
    const CatFrame frame = stepFrame(step);
    seconds += (frame.withLineEnd ? 6 : 5) * kByteSeconds;
    if (frame.withLineEnd) seconds += kLineEndQuietSeconds;
  }
  return seconds;
}

double statusReadSeconds() { return (6 + StatusBlock::Size) * kByteSeconds; }

}  // namespace frgcat
