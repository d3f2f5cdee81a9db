// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's cost per picture: a change of every cell, a change of one
// cell (a typed character), and a poll of an unchanged screen, in
// microseconds. The bytes each picture writes are counted too.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "console/CursorShape.h"
#include "console/Renderer.h"
#include "console/Screen.h"
#include "control/MainScreen.h"

namespace frgcat {
namespace {

// The main screen as frgcat draws it.
Screen menuScreen() {
  Screen screen;
  paintMainScreen(screen, 14200.0F);
  return screen;
}

// The same characters with every cell in other colours.
Screen recoloured(const Screen& screen) {
  Screen other = screen;
  other.setColours(4, 2);
  for (int row = 1; row <= Screen::kRows; ++row)
    for (int column = 1; column <= Screen::kColumns; ++column)
      other.putCell(row, column, screen.cell(row, column).character);
  return other;
}

// Two pictures that differ in every cell, drawn in turn.
void fullScreenChange(benchmark::State& state) {
  const Screen menu = menuScreen();
  Screen pictures[2] = {menu, recoloured(menu)};
  Renderer renderer;
  std::string out;
  renderer.render(pictures[0], CursorShape::Hidden, out);
  std::size_t bytes = 0;
  int next = 1;
  for (auto _ : state) {
    out.clear();
    renderer.render(pictures[next], CursorShape::Hidden, out);
    benchmark::DoNotOptimize(out.data());
    bytes += out.size();
    next ^= 1;
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(fullScreenChange)->Unit(benchmark::kMicrosecond);

// A typed character in a line input: one cell and the cursor move.
void oneCellChange(benchmark::State& state) {
  Screen screen = menuScreen();
  screen.locate(22, 30);
  Renderer renderer;
  std::string out;
  renderer.render(screen, CursorShape::Underline, out);
  std::size_t bytes = 0;
  unsigned char digit = '0';
  for (auto _ : state) {
    digit = digit == '9' ? '0' : static_cast<unsigned char>(digit + 1);
    screen.putCell(22, 30, digit);
    out.clear();
    renderer.render(screen, CursorShape::Underline, out);
    benchmark::DoNotOptimize(out.data());
    bytes += out.size();
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(oneCellChange)->Unit(benchmark::kMicrosecond);

// What every poll of an idle menu asks of the renderer.
void unchangedScreen(benchmark::State& state) {
  const Screen screen = menuScreen();
  Renderer renderer;
  std::string out;
  renderer.render(screen, CursorShape::Hidden, out);
  for (auto _ : state) {
    out.clear();
    renderer.render(screen, CursorShape::Hidden, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(unchangedScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace frgcat
