// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The meter value (0 to about 0xF0) as dB relative to S9, through one
// calibration table. Approximate: S-units of 6 dB below S9, the receiver's
// scale above it; no measurement against a signal generator is behind it.
namespace frgcat {

int strengthFromMeter(int meter);

}  // namespace frgcat
