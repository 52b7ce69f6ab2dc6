// oxbanner drawing 10,000 characters with figlet's standard font, beside figlet on the same text
// in the same run: the drawing alone (the font read once), the oxbanner program as a user runs
// it, and figlet's start-up on one character, so the table can give both ratios.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/oxbanner/figlet_font.h"
#include "tools/oxbanner/figlet_layout.h"

namespace oxbanner {
namespace {

constexpr int kWidth = 80;
const std::string kStandard = "/usr/share/figlet/standard.flf";

std::string Text(size_t length) {
  const std::string words = "The quick brown fox jumps over the lazy dog 0123456789! ";
  std::string text;
  while (text.size() < length) text += words;
  text.resize(length);
  return text;
}

// Runs a shell command and reads all it writes.
size_t Drain(const std::string& command) {
  FILE* p = popen(command.c_str(), "r");
  char buffer[65536];
  size_t total = 0, n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) total += n;
  pclose(p);
  return total;
}

void BM_OxbannerFigletDrawing(benchmark::State& state) {
  std::ifstream in(kStandard, std::ios::binary);
  std::string error;
  const auto font =
      FigFont::Read({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, error);
  if (!font) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string text = Text(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const std::string out = DrawFiglet(*font, text, {.width = kWidth});
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_OxbannerFigletDrawing)->Arg(10000)->Unit(benchmark::kMillisecond);

// The oxbanner program beside this benchmark (both are built into bin/).
void BM_OxbannerFigletProgram(benchmark::State& state) {
  const auto program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "oxbanner";
  if (!std::filesystem::exists(program)) {
    state.SkipWithError("oxbanner is not built");
    return;
  }
  const std::string command = program.string() + " -w " + std::to_string(kWidth) + " -f " +
                              kStandard + " '" + Text(static_cast<size_t>(state.range(0))) + "'";
  for (auto _ : state) benchmark::DoNotOptimize(Drain(command));
}
BENCHMARK(BM_OxbannerFigletProgram)->Arg(10000)->Unit(benchmark::kMillisecond);

// figlet on one character: its start-up, taken off its time for the drawing-alone ratio.
void BM_FigletStartUp(benchmark::State& state) {
  if (std::system("command -v figlet >/dev/null 2>&1") != 0) {
    state.SkipWithError("figlet is not installed");
    return;
  }
  const std::string command = "figlet -w " + std::to_string(kWidth) + " -f standard x";
  for (auto _ : state) benchmark::DoNotOptimize(Drain(command));
}
BENCHMARK(BM_FigletStartUp)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace oxbanner
