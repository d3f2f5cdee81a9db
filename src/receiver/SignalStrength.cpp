// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/SignalStrength.h"

#include <algorithm>
#include <iterator>

namespace frgcat {

namespace {

struct CalibrationPoint {
  int meter;
  int db;  // relative to S9
};

// S0 at rest, S9 at half scale, S9+60 dB at full scale; linear between points.
constexpr CalibrationPoint kCalibration[] = {
    {0x00, -54}, {0x18, -42}, {0x30, -30}, {0x48, -18}, {0x60, -6},
    {0x78, 0},   {0x96, 10},  {0xB4, 20},  {0xD2, 40},  {0xF0, 60},
};

}  // namespace

int strengthFromMeter(int meter) {
  const CalibrationPoint* first = std::begin(kCalibration);
  const CalibrationPoint* last = std::end(kCalibration) - 1;
  if (meter <= first->meter) return first->db;
  if (meter >= last->meter) return last->db;
  const CalibrationPoint* upper =
      std::find_if(first, last + 1, [meter](const CalibrationPoint& p) { return p.meter >= meter; });
  const CalibrationPoint* lower = upper - 1;
  const int span = upper->meter - lower->meter;
  const int rise = (upper->db - lower->db) * (meter - lower->meter);
  // Round to the nearest dB, halves away from zero.
  const int step = rise >= 0 ? (rise + span / 2) / span : -((-rise + span / 2) / span);
  return lower->db + step;
}

double meterAtStrength(int db) {
  const CalibrationPoint* first = std::begin(kCalibration);
  const CalibrationPoint* last = std::end(kCalibration) - 1;
  if (db <= first->db) return first->meter;
  if (db >= last->db) return last->meter;
  const CalibrationPoint* upper = std::find_if(first, last + 1, [db](const CalibrationPoint& p) { return p.db >= db; });
  const CalibrationPoint* lower = upper - 1;
  return lower->meter + static_cast<double>(upper->meter - lower->meter) * (db - lower->db) / (upper->db - lower->db);
}

}  // namespace frgcat
