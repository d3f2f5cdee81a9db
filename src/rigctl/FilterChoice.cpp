// SPDX-License-Identifier: GPL-3.0-or-later
#include "rigctl/FilterChoice.h"

namespace frgcat {

namespace {

// The widths are in Hz. Both directions use them: passbandOf reports them, and narrowWidth hands
// the narrow ones to settingForPassband as thresholds.
constexpr int kSsbWidth = 2400;
constexpr int kCwNormal = 2400;
constexpr int kCwNarrow = 500;
constexpr int kAmNormal = 6000;
constexpr int kAmNarrow = 2400;
constexpr int kFmWidth = 15000;

std::optional<int> narrowWidth(Mode mode) {
  if (mode == Mode::Cw) return kCwNarrow;
  if (mode == Mode::Am) return kAmNarrow;
  return std::nullopt;
}

}  // namespace

int passbandOf(ModeSetting setting) {
  const bool narrow = setting.filter == Filter::Narrow;
  switch (setting.mode) {
    case Mode::Cw: return narrow ? kCwNarrow : kCwNormal;
    case Mode::Am: return narrow ? kAmNarrow : kAmNormal;
    case Mode::Fm: return kFmWidth;
    case Mode::Lsb:
    case Mode::Usb: break;
  }
  // Reached for LSB and USB, whose filter field has no effect.
  return kSsbWidth;
}

bool hasNarrowFilter(Mode mode) { return narrowWidth(mode).has_value(); }

std::optional<ModeSetting> settingForPassband(Mode mode, long passband) {
  if (passband < kPassbandNoChange) return std::nullopt;
  ModeSetting setting{mode, Filter::Wide};
  const std::optional<int> narrow = narrowWidth(mode);
  // The test for above 0 keeps 0 and -1 on the wide filter, as both are below any narrow width.
  // For CW, 500 gives Narrow and 501 Wide.
  if (narrow && passband > 0 && passband <= *narrow) setting.filter = Filter::Narrow;
  return setting;
}

}  // namespace frgcat
