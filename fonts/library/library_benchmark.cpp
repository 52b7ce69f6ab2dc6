// The header-key scan and the library rewrite, each beside a plain baseline measured in the
// same run: a memmem search of the same file, and a copy of the same bytes with the same
// flush. Build with -DOX_BENCHMARKS=ON and run build/bin/fonts_benchmarks.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "fonts/library/open.h"
#include "fonts/library/rewrite.h"
#include "fonts/library/test_fonts.h"
#include "fonts/program.h"
#include "platform/harness/harness.h"
#include "platform/machine/process.h"

namespace oxfonts {
namespace {

constexpr size_t kDamagedFileBytes = 256u << 20;
constexpr size_t kHostBlock = 1u << 20;
const std::string kLibrary = "OXFONTS.OXF";

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Random bytes (a fixed seed: no key occurs by chance) with three fonts in them.
std::string DamagedFile() {
  std::string file(kDamagedFileBytes, '\0');
  std::mt19937_64 random(42);
  for (size_t i = 0; i + 8 <= file.size(); i += 8) {
    uint64_t v = random();
    memcpy(&file[i], &v, 8);
  }
  std::string font = testing::FontBytes("FOUND", 8);
  for (size_t at : {size_t{1000}, kDamagedFileBytes / 2, kDamagedFileBytes - 4096}) {
    file.replace(at, font.size(), font);
  }
  return file;
}

size_t MemmemCount(const std::filesystem::path& path) {
  int fd = open(path.c_str(), O_RDONLY);
  std::vector<char> block(kHostBlock + kHeaderKeySize);
  size_t carried = 0, found = 0;
  for (;;) {
    ssize_t n = read(fd, block.data() + carried, kHostBlock);
    if (n <= 0) break;
    size_t len = carried + static_cast<size_t>(n);
    const char* p = block.data();
    const char* end = p + len;
    while (const void* hit = memmem(p, end - p, kHeaderKey.data(), kHeaderKeySize)) {
      ++found;
      p = static_cast<const char*>(hit) + kHeaderKeySize;
    }
    carried = std::min(len, kHeaderKeySize - 1);
    memmove(block.data(), end - carried, carried);
  }
  close(fd);
  return found;
}

// Seconds from OXFONTS' start until the scan of `file` asks whether to repair.
double ScanSeconds(const std::string& file, benchmark::State& state) {
  pc::Harness h;
  h.writeFile(kLibrary, file);
  // The file just written goes to the disk first, so that its write-back does not run during
  // the scan.
  const int fd = open((h.root() / kLibrary).c_str(), O_RDONLY);
  fsync(fd);
  close(fd);
  auto start = Clock::now();
  h.start(oxfontsProgram());  // returns when the scan asks whether to repair
  const double seconds = Seconds(start);
  if (h.row(4).find("Identified ") != 0) state.SkipWithError("no scan report");
  h.type("n");
  return seconds;
}

// Net of start-up: the time for a damaged file of one header is taken off.
void HeaderKeyScan(benchmark::State& state) {
  std::string file = DamagedFile();
  const std::string small = testing::FontBytes("SMALL", 8);
  for (auto _ : state) {
    const double startup = ScanSeconds("junk" + small, state);
    state.SetIterationTime(std::max(ScanSeconds(file, state) - startup, 1e-9));
  }
  state.SetBytesProcessed(state.iterations() * file.size());
}

void MemmemBaseline(benchmark::State& state) {
  pc::Harness h;
  h.writeFile(kLibrary, DamagedFile());
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(MemmemCount(h.root() / kLibrary));
    state.SetIterationTime(Seconds(start));
  }
  state.SetBytesProcessed(state.iterations() * kDamagedFileBytes);
}

std::string FullLibrary() {
  std::vector<std::string> fonts;
  for (int n = 1; n <= kMaxFonts; ++n) {
    fonts.push_back(testing::FontBytes("BIG" + std::to_string(n), kMaxDataSize));
  }
  return testing::LibraryBytes(fonts);
}

void LibraryRewrite(benchmark::State& state) {
  std::string library = FullLibrary();
  for (auto _ : state) {
    pc::Harness h;
    h.writeFile(kLibrary, library);
    double seconds = 0;
    pc::Program program{"OXFONTS", 0x20000, [&seconds](pc::Process& p) {
                          auto lib = std::make_unique<Library>(p);
                          OpenLibrary(*lib);
                          lib->changed = true;
                          auto start = Clock::now();
                          RewriteLibrary(*lib);
                          seconds = Seconds(start);
                          return 0;
                        }};
    h.start(program);
    state.SetIterationTime(seconds);
    if (h.readFile(kLibrary) != library) state.SkipWithError("rewrite changed the bytes");
  }
  state.SetBytesProcessed(state.iterations() * library.size());
}

// The same bytes copied in the same 4 KiB pieces into a new file, flushed, renamed over.
void CopyBaseline(benchmark::State& state) {
  std::string library = FullLibrary();
  pc::Harness h;
  h.writeFile(kLibrary, library);
  auto from = h.root() / kLibrary, to = h.root() / "COPY.$$$";
  std::vector<char> piece(4096);
  for (auto _ : state) {
    auto start = Clock::now();
    int in = open(from.c_str(), O_RDONLY);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ssize_t n;
    while ((n = read(in, piece.data(), piece.size())) > 0) {
      if (write(out, piece.data(), n) != n) state.SkipWithError("copy failed");
    }
    fsync(out);
    close(out);
    close(in);
    std::filesystem::rename(to, from);
    state.SetIterationTime(Seconds(start));
  }
  state.SetBytesProcessed(state.iterations() * library.size());
}

// `grep -c -a` for the key in the same file: the tool a user would reach for.
void GrepBaseline(benchmark::State& state) {
  pc::Harness h;
  h.writeFile(kLibrary, DamagedFile());
  const std::string command =
      "LC_ALL=C grep -c -a -P '\\x55\\xAA\\x00\\xFF' '" + (h.root() / kLibrary).string() + "' >'" +
      (h.root() / "COUNT.TXT").string() + "'";  // not /dev/null: grep would stop at the first hit
  for (auto _ : state) {
    auto start = Clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("grep failed");
    state.SetIterationTime(Seconds(start));
  }
  state.SetBytesProcessed(state.iterations() * kDamagedFileBytes);
}

// The limit: one memchr pass over as many bytes in memory, for a byte none of them holds.
void MemchrLimit(benchmark::State& state) {
  std::string bytes(kDamagedFileBytes, '\0');
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(memchr(bytes.data(), kHeaderKey[0], bytes.size()));
    state.SetIterationTime(Seconds(start));
  }
  state.SetBytesProcessed(state.iterations() * kDamagedFileBytes);
}

BENCHMARK(HeaderKeyScan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(MemmemBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(GrepBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(MemchrLimit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(LibraryRewrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(CopyBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace oxfonts
