// One capture of an 80 x 50 screen in each format, from the hot key to the closed file: the
// time it takes and the DOS calls it makes. The baseline, run in the same binary, is the least
// any capture must do: create a file, write the screen's 8,000 bytes in one call and close it,
// through the same DOS calls on the same machine.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "capture/program.h"
#include "platform/core/interrupts.h"
#include "platform/core/keys.h"
#include "platform/harness/harness.h"
#include "platform/machine/machine.h"
#include "platform/services/dos_calls.h"
#include "platform/services/video_calls.h"

namespace {

struct Format {
  const char* tail;
  const char* extension;
};
constexpr Format kFormats[] = {
    {"/OX", ".OX"}, {"/ANSI", ".ANS"}, {"/ASCII", ".ASC"}, {"/COM", ".COM"}};

constexpr uint16_t kColumns = 80;
constexpr uint16_t kRows = 50;
constexpr uint16_t kScreenBytes = kColumns * kRows * 2;
constexpr pc::FarPtr kScreen{0xB800, 0};

// An OXCATCH-ready machine with a 50-row screen of words with gaps and colour changes, as
// drawn screens have.
void startWithBusyScreen(pc::Harness& h, const char* tail) {
  pc::Machine& m = h.machine();
  h.start(oxcatchProgram(), tail);
  pc::VideoCalls(m).load8x8Font();  // 50 rows
  for (uint16_t i = 0; i < kColumns * kRows; ++i) {
    const uint8_t ch = (i % 7 == 0) ? ' ' : static_cast<uint8_t>('A' + i % 26);
    const uint8_t attr = static_cast<uint8_t>(0x07 + (i / 13) % 5 * 0x10);
    m.memory().write16(kScreen + static_cast<uint16_t>(i * 2),
                       static_cast<uint16_t>(ch | attr << 8));
  }
}

// Counts every DOS call; hooked before OXCATCH, so the capture's own calls pass through it.
void countDosCalls(pc::Machine& m, uint64_t& calls) {
  const pc::FarPtr dos = m.vector(pc::irq::kDos);
  const pc::FarPtr counter{0x9000, 0};
  m.placeCode(counter, [&m, &calls, dos](pc::Regs& r) {
    ++calls;
    m.callInterruptHandler(dos, r);
  });
  m.setVector(pc::irq::kDos, counter);
}

void removeOrFail(benchmark::State& state, const std::filesystem::path& file) {
  if (!std::filesystem::remove(file)) state.SkipWithError("no file was written");
}

void BM_CaptureOf80x50Screen(benchmark::State& state) {
  const Format& format = kFormats[state.range(0)];
  pc::Harness h;
  uint64_t dos_calls = 0;
  countDosCalls(h.machine(), dos_calls);
  startWithBusyScreen(h, format.tail);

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
    removeOrFail(state, h.root() / name);
    state.ResumeTiming();
  }
  state.counters["dos_calls"] =
      static_cast<double>(calls_in_captures) / static_cast<double>(state.iterations());
  state.SetLabel(format.extension);
}
BENCHMARK(BM_CaptureOf80x50Screen)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The raw write: create new, one write of the screen straight from video memory, close.
void BM_RawWriteOf8000Bytes(benchmark::State& state) {
  pc::Harness h;
  uint64_t dos_calls = 0;
  countDosCalls(h.machine(), dos_calls);
  startWithBusyScreen(h, "");
  constexpr pc::FarPtr kNames{0x9000, 0x100};  // free memory above the resident copy
  pc::DosCalls dos(h.machine(), kNames, 0x100);
  dos_calls = 0;
  for (auto _ : state) {
    const pc::DosResult file = dos.createNew("\\RAWWRITE.OX");
    const pc::DosResult written = dos.write(file.value, kScreen, kScreenBytes);
    const pc::DosResult closed = dos.close(file.value);
    state.PauseTiming();
    if (!file.ok || !written.ok || written.value != kScreenBytes || !closed.ok) {
      state.SkipWithError("the raw write failed");
    }
    removeOrFail(state, h.root() / "RAWWRITE.OX");
    state.ResumeTiming();
  }
  state.counters["dos_calls"] =
      static_cast<double>(dos_calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RawWriteOf8000Bytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
