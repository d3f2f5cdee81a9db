// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/WatchPlot.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "core/TextLines.h"
#include "memory/ChannelFile.h"
#include "schedule/OnAir.h"

namespace frgcat {

namespace {

// Turns the text of a watch log into one SVG string. watchPlot has readingsOf cut the text into
// rows and group them by frequency in time order. Rows that cannot be read are dropped there, so
// the drawing code can count on non-empty series with meters from 0 to 255. The earliest and
// latest times then fix the horizontal scale, and frame, ticks, polylines and legend are appended
// in the order they are painted. Nothing is kept between calls.
constexpr double kWidth = 800;
constexpr double kHeight = 420;
constexpr double kLeft = 70;
constexpr double kRight = 640;
constexpr double kTop = 60;
constexpr double kBottom = 360;
constexpr int kFullScale = 255;
constexpr int kXTicks = 6;
constexpr std::int64_t kSecondsShown = 3600;  // a watch shorter than this shows seconds on its axis
constexpr const char* kColours[] = {"#0050a0", "#c00000", "#008000", "#a06000", "#7000a0", "#008080"};

struct Reading {
  std::int64_t seconds;
  int meter;
};

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The number has to fill the whole slice: "1 " gives nothing, and so does a slice cut short by the
// end of the text. The caller must know that the text reaches as far as at, because substr throws
// beyond the end; secondsOf checks the length first.
std::optional<int> field(std::string_view text, std::size_t at, std::size_t size) {
  int value = 0;
  const std::string_view part = text.substr(at, size);
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (part.size() != size || ec != std::errc{} || end != part.data() + part.size()) return std::nullopt;
  return value;
}

// "2026-12-31T18:00:05Z" as seconds since 1970.
std::optional<std::int64_t> secondsOf(std::string_view utc) {
  if (utc.size() != 20 || utc[4] != '-' || utc[7] != '-' || utc[10] != 'T' || utc[13] != ':' || utc[16] != ':' ||
      utc[19] != 'Z')
    return std::nullopt;
  const auto year = field(utc, 0, 4), month = field(utc, 5, 2), day = field(utc, 8, 2);
  const auto hour = field(utc, 11, 2), minute = field(utc, 14, 2), second = field(utc, 17, 2);
  // Hour and minute are checked separately because they are merged into a minute of the day below:
  // 10:75 would become 675 and pass as 11:15. Month and day are left to utcMomentOn.
  if (!year || !month || !day || !hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59)
    return std::nullopt;
  const std::optional<UtcMoment> moment = utcMomentOn(*year, *month, *day, *hour * 60 + *minute);
  if (!moment) return std::nullopt;
  // A UtcMoment holds whole minutes, so the seconds are added back here.
  return unixSecondsOf(*moment) + *second;
}

std::map<std::uint32_t, std::vector<Reading>> readingsOf(std::string_view text) {
  std::map<std::uint32_t, std::vector<Reading>> series;
  while (!text.empty()) {
    const std::string_view line = takeLine(text);
    // With no comma found, npos + 1 wraps to 0 and the next search starts at the front again. That
    // is harmless, as the test below drops the row before the positions are used. A missing third
    // comma is allowed: the meter then runs to the end of the line.
    const std::size_t first = line.find(','), second = line.find(',', first + 1);
    const std::size_t third = line.find(',', second + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) continue;
    const std::optional<std::int64_t> seconds = secondsOf(line.substr(0, first));
    const std::optional<std::uint32_t> frequency = parseKilohertz(line.substr(first + 1, second - first - 1));
    const std::string_view meterText =
        line.substr(second + 1, third == std::string_view::npos ? line.npos : third - second - 1);
    int meter = -1;
    const auto [at, ec] = std::from_chars(meterText.data(), meterText.data() + meterText.size(), meter);
    // The meter must be a whole number that fills its column. The range test keeps yOf inside the
    // frame.
    if (!seconds || !frequency || ec != std::errc{} || at != meterText.data() + meterText.size() || meter < 0 ||
        meter > kFullScale)
      continue;
    series[*frequency].push_back({*seconds, meter});
  }
  // watchPlot takes front() and back() as the earliest and latest reading, and usualStep subtracts
  // neighbours, so both need time order. Readings of the same second keep their order in the log.
  for (auto& [frequency, readings] : series)
    std::stable_sort(readings.begin(), readings.end(),
                     [](const Reading& a, const Reading& b) { return a.seconds < b.seconds; });
  return series;
}

// The usual step between readings of a series: its median.
std::int64_t usualStep(const std::vector<Reading>& readings) {
  std::vector<std::int64_t> steps;
  for (std::size_t i = 1; i < readings.size(); ++i) steps.push_back(readings[i].seconds - readings[i - 1].seconds);
  if (steps.empty()) return 0;
  // For an even number of steps this picks the upper of the middle two: 10, 10, 20 and 600 give
  // 20. One long pause therefore hardly moves the result, as it would a mean. With fewer than two
  // readings the answer is 0.
  std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
  return steps[steps.size() / 2];
}

// "18:20", with the seconds on a short watch ("18:20:30"), or the date first.
std::string timeLabel(std::int64_t seconds, bool withDate, bool withSeconds = false) {
  const UtcMoment m = utcMomentAt(seconds);
  char text[32];
  if (withSeconds) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", m.minute / 60, m.minute % 60,
                  static_cast<int>(((seconds % 60) + 60) % 60));
    return text;
  }
  if (withDate)
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", m.year, m.month, m.day, m.minute / 60, m.minute % 60);
  else std::snprintf(text, sizeof text, "%02d:%02d", m.minute / 60, m.minute % 60);
  return text;
}

}  // namespace

std::string watchPlot(std::string_view logText) {
  const auto series = readingsOf(logText);
  std::int64_t first = INT64_MAX, last = INT64_MIN;
  for (const auto& [frequency, readings] : series) {
    first = std::min(first, readings.front().seconds);
    last = std::max(last, readings.back().seconds);
  }
  const bool empty = series.empty();
  // Without readings the two extremes would still be in place, and last - first would overflow.
  if (empty) first = last = 0;
  // When all readings share one time, a span of 1 avoids a division by zero and puts them on the
  // left edge.
  const double span = last > first ? static_cast<double>(last - first) : 1.0;
  const auto xOf = [&](std::int64_t seconds) {
    return kLeft + (kRight - kLeft) * static_cast<double>(seconds - first) / span;
  };
  // SVG's y grows downwards, so the meter is subtracted from the bottom: 0 lies at 360, 255 at 60
  // and 50 at about 301.2.
  const auto yOf = [](int meter) { return kBottom - (kBottom - kTop) * meter / kFullScale; };
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    number(kWidth) + "\" height=\"" + number(kHeight) + "\" viewBox=\"0 0 " + number(kWidth) + " " +
                    number(kHeight) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  const std::string when = empty ? "no readings yet" : timeLabel(first, true) + " to " + timeLabel(last, true) + " UTC";
  svg += "<text class=\"title\" x=\"" + number(kWidth / 2) +
         "\" y=\"30\" text-anchor=\"middle\" font-size=\"15\">"
         "frgcat watch: the S-meter, " +
         when + "</text>\n";
  svg += "<rect x=\"" + number(kLeft) + "\" y=\"" + number(kTop) + "\" width=\"" + number(kRight - kLeft) +
         "\" height=\"" + number(kBottom - kTop) + "\" fill=\"none\" stroke=\"black\"/>\n";
  for (int meter = 0; meter <= kFullScale; meter += 50)
    svg += "<text class=\"y-tick\" x=\"" + number(kLeft - 6) + "\" y=\"" + number(yOf(meter)) +
           "\" text-anchor=\"end\" dominant-baseline=\"middle\">" + std::to_string(meter) + "</text>\n";
  for (int i = 0; i <= kXTicks && !empty; ++i) {
    // Multiplying before dividing keeps the ticks evenly spread: a log of 3600 seconds gets one
    // each 600 seconds, with the first and last exactly on the ends.
    const std::int64_t at = first + (last - first) * i / kXTicks;
    svg += "<text class=\"x-tick\" x=\"" + number(xOf(at)) + "\" y=\"" + number(kBottom + 18) +
           "\" text-anchor=\"middle\">" + timeLabel(at, false, last - first < kSecondsShown) + "</text>\n";
  }
  svg += "<text x=\"" + number((kLeft + kRight) / 2) + "\" y=\"" + number(kHeight - 18) +
         "\" text-anchor=\"middle\">UTC</text>\n";
  svg += "<text x=\"18\" y=\"" + number((kTop + kBottom) / 2) + "\" text-anchor=\"middle\" transform=\"rotate(-90 18 " +
         number((kTop + kBottom) / 2) + ")\">meter (0-255)</text>\n";
  std::size_t index = 0;
  for (const auto& [frequency, readings] : series) {
    // Colours follow the rank of the frequency in the map and start over after the sixth, so a
    // seventh series shares the first one's colour. A new lower frequency in the log shifts the
    // colours of those above it.
    const char* colour = kColours[index % std::size(kColours)];
    // Two and a half usual steps: at 60 seconds the limit is 150, so one missed reading (120
    // seconds) stays joined and two (180) break the line. A gap of 0, from a lone reading or a
    // median of 0, turns breaking off.
    const std::int64_t gap = usualStep(readings) * 5 / 2;
    std::string points;
    const std::string kilohertz = formatKilohertz(frequency);  // a lambda may not take a structured binding
    // Writes the points gathered so far as one polyline and empties the list. The loop calls it at
    // each gap, and the call after the loop writes the last stretch, so a frequency can own
    // several polylines with the same data-frequency.
    const auto flush = [&] {
      if (points.empty()) return;
      svg.append("<polyline class=\"series\" data-frequency=\"").append(kilohertz);
      svg.append("\" points=\"").append(points).append("\" fill=\"none\" stroke=\"").append(colour);
      svg.append("\" stroke-width=\"1.5\"/>\n");
      points.clear();
    };
    for (std::size_t i = 0; i < readings.size(); ++i) {
      if (i > 0 && gap > 0 && readings[i].seconds - readings[i - 1].seconds > gap) flush();
      if (!points.empty()) points += ' ';
      points += number(xOf(readings[i].seconds)) + "," + number(yOf(readings[i].meter));
    }
    flush();
    const double y = kTop + 14 + 18 * static_cast<double>(index);
    svg += "<text class=\"legend\" x=\"" + number(kRight + 14) + "\" y=\"" + number(y) + "\" fill=\"" + colour + "\">" +
           formatKilohertz(frequency) + " kHz</text>\n";
    ++index;
  }
  return svg + "</svg>\n";
}

}  // namespace frgcat
