// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A watch's log as a picture: a self-contained SVG of the meter against UTC
// time, a line a frequency, broken where the log has a gap (the receiver
// away, the watch stopped). Drawn from the log's text, so that the rows of
// an earlier run of the same watch are in it too. Pure.
//
// Elements a reader can find by class: "series" (a polyline, its
// data-frequency the kHz), "legend", "x-tick", "y-tick" and "title".
#include <string>
#include <string_view>

namespace frgcat {

// Rows that are not utc,frequency_khz,meter,... are passed over.
std::string watchPlot(std::string_view logText);

}  // namespace frgcat
