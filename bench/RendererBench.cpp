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

// The main screen's layout: the menu yellow on the given background, the
// status band black on cyan with the frequency.
Screen menuScreen(int menuBackground) {
  Screen screen;
  screen.setColours(14, menuBackground, 1);
  screen.clearWindow();
  screen.setPrintWindow(1, 21);
  for (std::string_view line : mainMenuLines()) screen.printLine(line);
  screen.setPrintWindow(22, 25);
  screen.setColours(0, 3, 1);
  screen.clearWindow();
  screen.locate(22, 30);
  screen.printText("Frequency: ");
  screen.printUsing("#####.##", 14200.0F);
  return screen;
}

// Two pictures that differ in every cell, drawn in turn.
void fullScreenChange(benchmark::State& state) {
  Screen pictures[2] = {menuScreen(1), menuScreen(4)};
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
  Screen screen = menuScreen(1);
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
  const Screen screen = menuScreen(1);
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
