// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/PageState.h"

#include <nlohmann/json.hpp>

#include "memory/ChannelFile.h"
#include "receiver/SignalStrength.h"

namespace frgcat {

// Builds the state message from a PageView alone, asking the receiver nothing. A value not known
// yet is left out rather than sent as null, so a page must cope with missing keys.
std::string stateMessage(const PageView& view) {
  nlohmann::json state;
  state["type"] = "state";
  state["period"] = view.followPeriodMs;
  static constexpr const char* kAnswering[] = {"yes", "no answer", "lost"};
  // Indexed by the enum's value, so the words must keep the order of Answering: Yes is 0, Lost is
  // 2.
  state["answering"] = kAnswering[static_cast<int>(view.answering)];
  if (view.operating) {
    const Record& record = view.operating->operating;
    state["frequency"] = record.frequency;
    state["khz"] = formatKilohertz(record.frequency);
    if (const std::optional<ModeSetting> setting = record.setting()) {
      state["mode"] = std::string(modeName(setting->mode));
      state["filter"] = std::string(filterName(setting->filter));
    }
    state["memory"] = view.operating->memoryOperation;
  }
  // Zero means no status block has been read.
  if (view.channel > 0) state["channel"] = view.channel;
  if (view.locked) state["lock"] = *view.locked;
  if (view.meter) {
    state["meter"] = view.meter->value;
    state["db"] = strengthFromMeter(view.meter->value);
  }
  return state.dump();
}

}  // namespace frgcat
