// One capture of an 80 x 50 screen in each format, from the hot key to the closed file: the
// time it takes and the DOS calls it makes.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "capture/program.h"
#include "platform/harness.h"
#include "platform/interrupts.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/video_calls.h"

namespace {

struct Format {
  const char* tail;
  const char* extension;
};
constexpr Format kFormats[] = {
    {"/OX", ".OX"}, {"/ANSI", ".ANS"}, {"/ASCII", ".ASC"}, {"/COM", ".COM"}};

void BM_CaptureOf80x50Screen(benchmark::State& state) {
  const Format& format = kFormats[state.range(0)];
  pc::Harness h;
  pc::Machine& m = h.machine();
  // Counts every DOS call; hooked before OXCATCH, so the capture's own calls pass through it.
  uint64_t dos_calls = 0;
  const pc::FarPtr dos = m.vector(pc::irq::kDos);
  const pc::FarPtr counter{0x9000, 0};
  m.placeCode(counter, [&](pc::Regs& r) {
    ++dos_calls;
    m.callInterruptHandler(dos, r);
  });
  m.setVector(pc::irq::kDos, counter);
  h.start(oxcatchProgram(), format.tail);

  pc::VideoCalls(m).load8x8Font();  // 50 rows
  for (uint16_t i = 0; i < 80 * 50; ++i) {
    // Words with gaps and colour changes, as drawn screens have.
    const uint8_t ch = (i % 7 == 0) ? ' ' : static_cast<uint8_t>('A' + i % 26);
    const uint8_t attr = static_cast<uint8_t>(0x07 + (i / 13) % 5 * 0x10);
    m.memory().write16({0xB800, static_cast<uint16_t>(i * 2)},
                       static_cast<uint16_t>(ch | attr << 8));
  }
  h.hold(pc::scan::kCtrl);
  uint64_t calls_in_captures = 0;
  int number = 0;
  for (auto _ : state) {
    const uint64_t before = dos_calls;
    h.hold(pc::scan::kRightShift);
    calls_in_captures += dos_calls - before;
    state.PauseTiming();
    h.letGo(pc::scan::kRightShift);
    char name[16];
    std::snprintf(name, sizeof name, "SCRN%04d%s", number, format.extension);
    number = (number + 1) % 10000;
    if (!std::filesystem::remove(h.root() / name)) state.SkipWithError("no file was written");
    state.ResumeTiming();
  }
  state.counters["dos_calls"] =
      static_cast<double>(calls_in_captures) / static_cast<double>(state.iterations());
  state.SetLabel(format.extension);
}
BENCHMARK(BM_CaptureOf80x50Screen)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
