// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scan as a picture: a self-contained SVG (no script, no font or file from
// outside) of the meter against frequency, or a bar per channel for a memory
// scan. The axes are in kHz (or channels) and in meter units, with S-unit
// marks from the strength calibration; the title gives the range, mode, dwell
// and time; the strongest peaks are labelled with their frequency, and with
// the station on air there when the scan had a schedule. Pure.
//
// Elements a reader can find by class: "trace" (the sweep's polyline),
// "bar" (a channel's rect), "x-tick" and "y-tick" (text whose x or y is where
// its value lies on the axis), "s-mark", "peak", "station" and "title".
#include <string>
#include <vector>

#include "scan/ScanRow.h"

namespace frgcat {

struct PlotTitle {
  std::string what;  // "5900.00 to 6200.00 kHz in 5.00 kHz steps" or "memory channels"
  std::string mode;  // "AM", or empty for a memory scan
  int dwellMs = 0;
  std::string when;  // "2026-12-24 18:02 UTC"
};

inline constexpr int kPeakLabels = 5;

// stations: a row's station (by index; empty or short: none).
std::string sweepPlot(const std::vector<ScanRow>& rows, std::uint32_t from, std::uint32_t to, const PlotTitle& title,
                      const std::vector<std::string>& stations = {});
std::string memoryPlot(const std::vector<ScanRow>& rows, const PlotTitle& title,
                       const std::vector<std::string>& stations = {});

// The indices of the strongest local peaks (a point above both neighbours, or
// the middle of a level run above them), strongest first, at most `most`;
// none at the level of the scan's weakest reading. Ties go to the lower index.
std::vector<std::size_t> strongestPeaks(const std::vector<ScanRow>& rows, std::size_t most);

}  // namespace frgcat
