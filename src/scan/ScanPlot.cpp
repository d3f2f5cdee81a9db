// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/ScanPlot.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "memory/ChannelFile.h"
#include "receiver/SignalStrength.h"

namespace frgcat {

namespace {

// Draws a finished scan as an SVG text, either as a line over frequency or as one bar for each
// memory row. Both plots begin with opening(), which writes the background, title, frame and meter
// axis, then add their own x marks and data, and last label the strongest peaks so that the labels
// lie on top. All vertical positions come from yOf and the fixed plot box below, which keeps the
// axis, data and labels in line. The stations list runs parallel to the rows and may be shorter or
// empty.
constexpr double kWidth = 800;
constexpr double kHeight = 420;
constexpr double kLeft = 70;
constexpr double kRight = 720;
constexpr double kTop = 60;
constexpr double kBottom = 360;
constexpr int kFullScale = 255;
constexpr int kMeterTickStep = 50;
constexpr int kXTicksWanted = 8;

struct StrengthMark {
  const char* label;
  int db;
};
// Decibels over S9, with 6 dB to an S-unit below it: S7 is two units down, so -12. meterAtStrength
// turns them into meter readings, so these marks need not be evenly spaced.
constexpr StrengthMark kStrengthMarks[] = {{"S1", -48}, {"S3", -36}, {"S5", -24}, {"S7", -12},
                                           {"S9", 0},   {"+20", 20}, {"+40", 40}, {"+60", 60}};

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Works a character at a time and escapes each ampersand, so text that has already been through
// here must not be passed again. Bytes of UTF-8 letters go through unchanged.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// 5900 for 590000, 5902.5 for 590250: kHz without needless decimals.
std::string shortKilohertz(std::uint32_t frequency) {
  std::string text = formatKilohertz(frequency);
  while (text.back() == '0') text.pop_back();
  // The decimal point stops the loop above, so the zeros of 5900 itself stay: "5900.00" becomes
  // "5900." and then "5900".
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string lineElement(double x1, double x2, double y1, double y2, const std::string& stroke) {
  return "<line x1=\"" + number(x1) + "\" x2=\"" + number(x2) + "\" y1=\"" + number(y1) + "\" y2=\"" + number(y2) +
         "\" stroke=\"" + stroke + "\"/>\n";
}

// A label a reader finds by its class; its x or y is where its value lies.
std::string textElement(const std::string& cls, double x, double y, const std::string& attributes,
                        const std::string& content) {
  // Attributes and content go in as they are: attributes need their leading space, and free text
  // has to go through escaped() first.
  return "<text class=\"" + cls + "\" x=\"" + number(x) + "\" y=\"" + number(y) + "\"" + attributes + ">" + content +
         "</text>\n";
}

// SVG counts y downwards, so a higher reading gets a smaller y: 0 lies at 360, 51 at 300 and 255
// at 60.
double yOf(double meter) { return kBottom - (kBottom - kTop) * meter / kFullScale; }

std::string titleText(const PlotTitle& title) {
  std::string text = "frgcat: " + title.what;
  if (!title.mode.empty()) text += ", " + title.mode;
  text += ", dwell " + std::to_string(title.dwellMs) + " ms";
  if (!title.when.empty()) text += ", " + title.when;
  return text;
}

// The frame around the plot, the title and the meter axis with its S-unit marks.
std::string opening(const PlotTitle& title, const std::string& xAxisName) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kWidth) + "\" height=\"" + number(kHeight) +
         "\" viewBox=\"0 0 " + number(kWidth) + " " + number(kHeight) +
         "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<text class=\"title\" x=\"" + number(kWidth / 2) + "\" y=\"28\" text-anchor=\"middle\" font-size=\"15\">" +
         escaped(titleText(title)) + "</text>\n";
  // The marks run from 0 to 250 in steps of 50; the top edge of the frame is 255 and has no mark
  // of its own.
  for (int meter = 0; meter <= kFullScale; meter += kMeterTickStep) {
    const double y = yOf(meter);
    svg += lineElement(kLeft, kRight, y, y, "#e0e0e0");
    svg +=
        textElement("y-tick", kLeft - 6, y, " text-anchor=\"end\" dominant-baseline=\"middle\"", std::to_string(meter));
  }
  for (const StrengthMark& mark : kStrengthMarks) {
    const double y = yOf(meterAtStrength(mark.db));
    svg += lineElement(kRight, kRight + 5, y, y, "black");
    svg += textElement("s-mark", kRight + 8, y, " dominant-baseline=\"middle\"", mark.label);
  }
  svg += "<rect x=\"" + number(kLeft) + "\" y=\"" + number(kTop) + "\" width=\"" + number(kRight - kLeft) +
         "\" height=\"" + number(kBottom - kTop) + "\" fill=\"none\" stroke=\"black\"/>\n";
  svg += "<text x=\"" + number((kLeft + kRight) / 2) + "\" y=\"" + number(kHeight - 18) + "\" text-anchor=\"middle\">" +
         xAxisName + "</text>\n";
  svg += "<text x=\"18\" y=\"" + number((kTop + kBottom) / 2) + "\" text-anchor=\"middle\" transform=\"rotate(-90 18 " +
         number((kTop + kBottom) / 2) + ")\">meter (0-255)</text>\n";
  svg += "<text x=\"" + number(kRight + 4) + "\" y=\"" + number(kTop - 10) + "\">S (approx.)</text>\n";
  return svg;
}

std::string xTick(double x, const std::string& label) {
  return lineElement(x, x, kBottom, kBottom + 5, "black") +
         textElement("x-tick", x, kBottom + 18, " text-anchor=\"middle\"", label);
}

// The frequency, and above it the station on air there when a schedule
// named one.
std::string peakLabel(double x, int meter, std::uint32_t frequency, const std::string& station) {
  const double y = yOf(meter);
  // The label sits 8 above the dot but is held inside the frame, lower still when a station line
  // goes above it. At a reading of 255 the dot is at 60 and the label at 72, or at 86 with the
  // station at 72.
  const double labelY = std::max(kTop + (station.empty() ? 12 : 26), y - 8);
  std::string svg =
      "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"3\" fill=\"#c00000\"/>\n" +
      textElement("peak", x, labelY, " text-anchor=\"middle\" fill=\"#c00000\"", formatKilohertz(frequency));
  if (!station.empty())
    svg += textElement("station", x, labelY - 14, " text-anchor=\"middle\" fill=\"#600000\"", escaped(station));
  return svg;
}

const std::string& stationOf(const std::vector<std::string>& stations, std::size_t i) {
  // The result is a reference, so the empty string has to outlive the call; hence the static.
  static const std::string kNone;
  return i < stations.size() ? stations[i] : kNone;
}

// A step of 1, 2 or 5 times a power of ten (in 10 Hz units) giving about
// kXTicksWanted marks over the span.
std::uint32_t tickStep(std::uint32_t span) {
  // The first step tried that leaves a quotient of 8 or less wins. For 5900 to 6200 kHz the span
  // is 30000: 1000 gives 30, 2000 gives 15 and 5000 gives 6, so there is a mark every 50 kHz. A
  // span of 0 gives 1, so the result is never zero.
  std::uint64_t power = 1;
  while (true) {
    for (const std::uint64_t factor : {1U, 2U, 5U})
      if (span / (factor * power) <= kXTicksWanted) return static_cast<std::uint32_t>(factor * power);
    power *= 10;
  }
}

}  // namespace

// Returns row indexes, strongest first, not the rows. A peak is a run of equal readings with
// nothing higher on either side; the first and last rows can be peaks as well. Readings of 10, 40,
// 40, 40, 20, 60 give indexes 5 and 2.
std::vector<std::size_t> strongestPeaks(const std::vector<ScanRow>& rows, std::size_t most) {
  if (rows.empty()) return {};
  const auto weakest =
      std::min_element(rows.begin(), rows.end(), [](const ScanRow& a, const ScanRow& b) { return a.meter < b.meter; });
  std::vector<std::size_t> peaks;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int meter = rows[i].meter;
    // Rows at the lowest reading are never peaks, so a scan with the same reading throughout gets
    // no labels.
    if (meter <= weakest->meter) continue;
    if (i > 0 && rows[i - 1].meter >= meter) continue;  // rising into it, or a level run already counted
    std::size_t end = i;
    while (end + 1 < rows.size() && rows[end + 1].meter == meter) ++end;
    if (end + 1 < rows.size() && rows[end + 1].meter > meter) continue;
    // The middle of a level run, rounded down: a run from 1 to 4 is marked at 2.
    peaks.push_back((i + end) / 2);
  }
  // The stable sort keeps equal readings in row order, so which of them survive the cut is fixed.
  std::stable_sort(peaks.begin(), peaks.end(),
                   [&](std::size_t a, std::size_t b) { return rows[a].meter > rows[b].meter; });
  if (peaks.size() > most) peaks.resize(most);
  return peaks;
}

std::string sweepPlot(const std::vector<ScanRow>& rows, std::uint32_t from, std::uint32_t to, const PlotTitle& title,
                      const std::vector<std::string>& stations) {
  const double span = to > from ? static_cast<double>(to - from) : 1.0;
  const auto xOf = [&](std::uint32_t frequency) {
    // Rows must not lie below from, since the difference is unsigned. A sweep of one point has no
    // width and is drawn in the middle, at 395.
    return to > from ? kLeft + (kRight - kLeft) * (frequency - from) / span : (kLeft + kRight) / 2;
  };
  std::string svg = opening(title, "frequency (kHz)");
  const std::uint32_t step = tickStep(to - from);
  // The first mark is from rounded up to a multiple of the step: 590200 with a step of 5000 starts
  // at 595000.
  for (std::uint32_t f = (from + step - 1) / step * step; f <= to; f += step) svg += xTick(xOf(f), shortKilohertz(f));
  std::string points;
  for (const ScanRow& row : rows) {
    if (!points.empty()) points += ' ';
    points += number(xOf(row.frequency)) + "," + number(yOf(row.meter));
  }
  svg += "<polyline class=\"trace\" points=\"" + points +
         "\" fill=\"none\" stroke=\"#0050a0\" stroke-width=\"1.5\" stroke-linejoin=\"round\"/>\n";
  for (const std::size_t i : strongestPeaks(rows, kPeakLabels))
    svg += peakLabel(xOf(rows[i].frequency), rows[i].meter, rows[i].frequency, stationOf(stations, i));
  return svg + "</svg>\n";
}

std::string memoryPlot(const std::vector<ScanRow>& rows, const PlotTitle& title,
                       const std::vector<std::string>& stations) {
  std::string svg = opening(title, "memory channel");
  // Counting at least one row avoids a division by zero when nothing was read.
  const double slot = (kRight - kLeft) / static_cast<double>(std::max<std::size_t>(rows.size(), 1));
  const auto centre = [&](std::size_t i) { return kLeft + slot * (static_cast<double>(i) + 0.5); };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double top = yOf(rows[i].meter);
    // The bar takes 0.7 of its slot, centred. With ten rows a slot is 65 wide, the first centre is
    // at 102.5 and the bar is 45.5 wide.
    svg += "<rect class=\"bar\" x=\"" + number(centre(i) - slot * 0.35) + "\" y=\"" + number(top) + "\" width=\"" +
           number(slot * 0.7) + "\" height=\"" + number(kBottom - top) + "\" fill=\"#0050a0\"/>\n";
    // Bars are placed by position in the rows, with the channel number only as the label, so gaps
    // in the numbering leave no gap in the picture.
    svg += xTick(centre(i), std::to_string(rows[i].channel));
  }
  for (const std::size_t i : strongestPeaks(rows, kPeakLabels))
    svg += peakLabel(centre(i), rows[i].meter, rows[i].frequency, stationOf(stations, i));
  return svg + "</svg>\n";
}

}  // namespace frgcat
