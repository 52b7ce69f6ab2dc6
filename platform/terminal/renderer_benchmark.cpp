// Bytes and time per frame of the renderer: a key typed in an editor (one cell changes) and a
// full redraw of a screen in mixed colours, measured against the shortest output that draws it.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/core/cp437.h"
#include "platform/terminal/renderer.h"

namespace term {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

Frame blankScreen() {
  Frame f;
  f.columns = kColumns;
  f.rows = kRows;
  f.cells.assign(kColumns * kRows, 0x0720);
  return f;
}

// ANSI art: runs of one to eight cells in a colour, glyphs from the whole code page.
Frame mixedScreen(uint32_t seed) {
  std::mt19937 rng(seed);
  Frame f = blankScreen();
  uint8_t attr = 0x07;
  int run = 0;
  for (auto& cell : f.cells) {
    if (run-- <= 0) {
      attr = static_cast<uint8_t>(rng() & 0x7F);
      run = static_cast<int>(rng() % 8);
    }
    const auto ch = static_cast<uint8_t>(0x20 + rng() % 0xDF);
    cell = static_cast<uint16_t>(ch | attr << 8);
  }
  return f;
}

// The shortest output that draws the frame from a known top left corner: every glyph, a colour
// change only where the colour changes, and a line break between rows.
size_t shortestOutput(const Frame& f) {
  size_t n = 0;
  int attr = -1;
  for (int r = 0; r < f.rows; ++r) {
    if (r > 0) n += 2;
    for (int c = 0; c < f.columns; ++c) {
      const uint16_t cell = f.cell(c, r);
      if ((cell >> 8) != attr) {
        n += colourChange(attr, cell >> 8).size();
        attr = cell >> 8;
      }
      n += pc::cp437::toUtf8(static_cast<uint8_t>(cell & 0xFF)).size();
    }
  }
  return n;
}

void BM_OneCellChange(benchmark::State& state) {
  Frame before = blankScreen();
  before.cursor_column = 10;
  before.cursor_row = 12;
  Pen pen;
  renderFrame(Frame{}, before, pen);
  Frame after = before;
  size_t bytes = 0;
  int i = 0;
  for (auto _ : state) {
    // The next character typed, one column on, the cursor behind it.
    const int column = 10 + i % 60;
    after.cells[static_cast<size_t>(12 * kColumns + column)] =
        static_cast<uint16_t>('A' + i % 26) | 0x1E00;
    after.cursor_column = column + 1;
    const std::string out = renderFrame(before, after, pen);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
    before = after;
    ++i;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OneCellChange);

void BM_FullRedrawMixedColours(benchmark::State& state) {
  const Frame screen = mixedScreen(1);
  size_t bytes = 0;
  for (auto _ : state) {
    Pen pen;
    const std::string out = renderFrame(Frame{}, screen, pen);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes);
  state.counters["shortest_bytes"] = static_cast<double>(shortestOutput(screen));
  state.counters["ratio_to_shortest"] =
      static_cast<double>(bytes) / static_cast<double>(shortestOutput(screen));
}
BENCHMARK(BM_FullRedrawMixedColours);

void BM_ScreenChangesToAnother(benchmark::State& state) {
  const Frame a = mixedScreen(1);
  const Frame b = mixedScreen(2);
  size_t bytes = 0;
  for (auto _ : state) {
    Pen pen;
    renderFrame(Frame{}, a, pen);
    const std::string out = renderFrame(a, b, pen);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes);
  state.counters["ratio_to_shortest"] =
      static_cast<double>(bytes) / static_cast<double>(shortestOutput(b));
}
BENCHMARK(BM_ScreenChangesToAnother);

}  // namespace
}  // namespace term
