// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The meter value (0 to about 0xF0) as dB relative to S9, through one
// calibration table, for the network front's STRENGTH and the scans alike.
// Approximate: S-units of 6 dB below S9, the receiver's scale above it; no
// measurement against a signal generator is behind it.
namespace frgcat {

int strengthFromMeter(int meter);

// Where the table's line reaches db, in meter units: where a scale mark for
// db goes. Held to the table's first and last points.
double meterAtStrength(int db);

}  // namespace frgcat
