// Rendering a long text with a colour font that defines every symbol, beside figlet rendering
// the same text with its standard font in the same run (the figlet program, start-up included,
// as a user runs it). Build with -DOX_BENCHMARKS=ON and run build/bin/banner_benchmarks.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <cstdlib>
#include <string>

#include "tools/oxbanner/layout.h"
#include "tools/oxbanner/output.h"
#include "tools/oxbanner/test_banner.h"

namespace oxbanner {
namespace {

constexpr int kWidth = 80;
constexpr int kSymbolColumns = 6;
constexpr int kSymbolRows = 5;

// Every character a 6 x 5 symbol of coloured cells, its last row a descender row.
BannerFont FullColourFont() {
  std::map<char, std::vector<uint8_t>> symbols;
  for (int c = oxfonts::kFirstSymbol; c <= oxfonts::kLastSymbol; ++c) {
    std::vector<uint8_t> bytes = {kSymbolColumns, kSymbolRows - 1};
    for (int r = 0; r < kSymbolRows; ++r) {
      for (int x = 0; x < kSymbolColumns; ++x) {
        bytes.push_back(static_cast<uint8_t>(0xB0 + (x + r + c) % 3));
        bytes.push_back(static_cast<uint8_t>(1 + (x * 7 + r * 3 + c) % 127));
      }
      if (r == kSymbolRows - 1) bytes.push_back(oxfonts::kDescenderMark);
      bytes.push_back(r == kSymbolRows - 1 ? oxfonts::kSymbolTerminator : oxfonts::kLineEnd);
    }
    symbols[static_cast<char>(c)] = bytes;
  }
  return testing::MakeFont(oxfonts::kColorFont, 1, symbols, "FULL");
}

std::string Text(size_t length) {
  const std::string words = "The quick brown fox jumps over the lazy dog 0123456789! ";
  std::string text;
  while (text.size() < length) text += words;
  text.resize(length);
  return text;
}

void BM_OxbannerColourFont(benchmark::State& state) {
  const BannerFont font = FullColourFont();
  const std::string text = Text(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const PreparedFont prepared(font);
    const std::string out =
        TerminalText(LayoutLines(prepared, WrapText(prepared, text, kWidth)), true);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OxbannerColourFont)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The figlet program on the same text with its standard font, output read through a pipe.
void BM_FigletStandardFont(benchmark::State& state) {
  if (std::system("command -v figlet >/dev/null 2>&1") != 0) {
    state.SkipWithError("figlet is not installed");
    return;
  }
  const std::string text = Text(static_cast<size_t>(state.range(0)));
  const std::string command = "figlet -w " + std::to_string(kWidth) + " -f standard '" + text + "'";
  for (auto _ : state) {
    FILE* p = popen(command.c_str(), "r");
    char buffer[65536];
    size_t total = 0, n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) total += n;
    pclose(p);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FigletStandardFont)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace oxbanner
