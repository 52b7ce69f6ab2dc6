// Terminal bytes for OXFONTS' main screen: the first frame, a character typed into a name and a
// Backspace. tools/bench.sh sets them beside what tmux sends for the same screen and keys,
// measured in the same run (tools/tmux_bytes.py) on the library this benchmark leaves where
// OX_MAIN_SCREEN_LIBRARY names.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

#include "fonts/library/test_fonts.h"
#include "fonts/program.h"
#include "platform/core/keys.h"
#include "platform/harness/harness.h"
#include "platform/terminal/terminal_host.h"

namespace oxfonts {
namespace {

// The library tmux is measured on: the one of three fonts.
constexpr int kTmuxFontCount = 3;

struct Bytes {
  size_t first_frame = 0, first_frame_without_repeat = 0, first_frame_plain = 0, typed = 0,
         backspace = 0;
};

// The line-drawing characters xterm's and tmux's descriptions list (`acsc`).
constexpr const char* kLineDrawing = "`afgjklmnopqrstuvwxyz{|}~";

Bytes MainScreenBytes(int font_count) {
  pc::Harness h;
  std::vector<std::string> fonts;
  for (int n = 1; n <= font_count; ++n)
    fonts.push_back(testing::FontBytes("FONT" + std::to_string(n), 300));
  const std::string library = testing::LibraryBytes(fonts);
  h.writeFile("OXFONTS.OXF", library);
  if (const char* out = std::getenv("OX_MAIN_SCREEN_LIBRARY"); out && font_count == kTmuxFontCount)
    std::ofstream(out, std::ios::binary) << library;
  h.start(oxfontsProgram());
  term::Pen pen;
  term::Frame shown = term::captureFrame(h.machine());
  Bytes b;
  // REP proven (UTF-8, as in xterm or kitty), REP absent (urxvt, or a terminal that did not
  // answer), and the C locale (the line-drawing set and ASCII stand-ins, no REP).
  const term::Abilities xterm{.repeat = true};
  term::Pen without_repeat;
  b.first_frame_without_repeat = term::renderFrame(term::Frame{}, shown, without_repeat).size();
  term::Pen in_c;
  const term::Abilities c_locale{.line_drawing = kLineDrawing,
                                 .charset = term::charsetNamed("ANSI_X3.4-1968")};
  b.first_frame_plain = term::renderFrame(term::Frame{}, shown, in_c, c_locale).size();
  b.first_frame = term::renderFrame(term::Frame{}, shown, pen, xterm).size();
  auto step = [&](auto&& keys) {
    keys();
    term::Frame now = term::captureFrame(h.machine());
    const size_t n = term::renderFrame(shown, now, pen, xterm).size();
    shown = std::move(now);
    return n;
  };
  step([&] { h.type("r"); });
  step([&] { h.type("b"); });
  b.typed = step([&] { h.type("N"); });
  b.backspace = step([&] { h.press(pc::scan::kBackspace); });
  return b;
}

void BM_OxfontsMainScreenBytes(benchmark::State& state) {
  Bytes b;
  for (auto _ : state) b = MainScreenBytes(static_cast<int>(state.range(0)));
  state.counters["first_frame_bytes"] = static_cast<double>(b.first_frame);
  state.counters["first_frame_bytes_without_repeat"] =
      static_cast<double>(b.first_frame_without_repeat);
  state.counters["first_frame_bytes_plain"] = static_cast<double>(b.first_frame_plain);
  state.counters["typed_char_bytes"] = static_cast<double>(b.typed);
  state.counters["backspace_bytes"] = static_cast<double>(b.backspace);
}
// tmux is measured on three fonts; a full column shows what more fonts cost.
BENCHMARK(BM_OxfontsMainScreenBytes)->Arg(kTmuxFontCount)->Arg(18)->Iterations(1);

}  // namespace
}  // namespace oxfonts
