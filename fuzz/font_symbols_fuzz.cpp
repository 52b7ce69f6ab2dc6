// One font's symbol data as a file may hold it: the integrity check (its questions answered by
// the input), every symbol drawn at places on and off the screen, and every symbol stored from
// the symbol editor's grid twice over.
//
// Invariants:
// - drawing writes nothing of video memory but the 80 x 25 screen;
// - when every question was answered Yes, the check settles the font: later checks (a second
//   one, and the one inside each store) ask and report nothing and change nothing;
// - storing is settled after one pass: a symbol drawn into the grid and stored, drawn and stored
//   again, gives the same stored bytes and the same grid; a symbol stored once is never refused
//   the second time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fonts/console/kit.h"
#include "fonts/library/integrity.h"
#include "fonts/library/symbols.h"
#include "fuzz/check.h"
#include "fuzz/scripted_run.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"

namespace {

using oxfonts::Library;

constexpr uint8_t kEnter = 0x0D;
constexpr uint32_t kVideoSegmentBase = 0xB8000;  // the 64 KiB segment the screen lies in
constexpr uint32_t kScreenBytes = 80 * 25 * 2;
constexpr uint32_t kSegmentBytes = 0x10000;
constexpr uint8_t kGridAttribute = 0x07;

struct Prompts {
  int questions = 0;  // Y/N questions
  int reports = 0;    // messages that wait for a key
};

// Where the symbols are drawn: the editor's grid, the top-left corner, across the bottom-right
// corner and from outside the screen.
struct Place {
  int column, row, limit;
  bool marks;
};
constexpr Place kPlaces[] = {{oxfonts::kGridLeft, oxfonts::kGridTop, oxfonts::kGridWidth, true},
                             {1, 1, oxfonts::kNoCellLimit, false},
                             {76, 23, oxfonts::kNoCellLimit, true},
                             {-4, -3, 6, false}};

std::vector<uint8_t> VideoOutsideScreen(const pc::Machine& m) {
  return m.memory().bytes(pc::FarPtr{static_cast<uint16_t>(kVideoSegmentBase >> 4),
                                     static_cast<uint16_t>(kScreenBytes)},
                          kSegmentBytes - kScreenBytes);
}

std::vector<uint16_t> Grid(Library& lib) {
  std::vector<uint16_t> cells;
  for (int r = 0; r < oxfonts::kGridHeight; ++r) {
    for (int c = 0; c < oxfonts::kGridWidth; ++c) {
      cells.push_back(lib.kit.machine.memory().read16(
          lib.kit.screen_cells + static_cast<uint16_t>(2 * ((oxfonts::kGridTop - 1 + r) * 80 +
                                                            oxfonts::kGridLeft - 1 + c))));
    }
  }
  return cells;
}

// c's stored bytes, from its offset through its terminator (or the data's end).
std::string StoredSymbol(const Library& lib, uint8_t c) {
  const int16_t offset = lib.header.offset(c);
  const size_t size = lib.header.dataSize();
  if (offset < 0 || static_cast<size_t>(offset) >= size) return {};
  size_t end = static_cast<size_t>(offset) + oxfonts::kSymbolRowsStart;
  while (end < size && lib.data[end] != oxfonts::kSymbolTerminator) ++end;
  return std::string(lib.data.begin() + offset, lib.data.begin() + std::min(end + 1, size));
}

// Draws c into an empty grid and stores it from there; false when the store was refused.
bool DrawAndStore(Library& lib, uint8_t c, std::string& stored, std::vector<uint16_t>& grid) {
  // Block and outline cells take the current colour, which the check's questions change.
  lib.kit.console.setAttribute(kGridAttribute);
  lib.kit.console.clearScreen();
  oxfonts::DrawSymbol(lib, c, oxfonts::kGridLeft, oxfonts::kGridTop, oxfonts::kGridWidth, true);
  grid = Grid(lib);
  if (!oxfonts::SaveSymbol(lib, c, oxfonts::kGridLeft, oxfonts::kGridTop, oxfonts::kGridWidth,
                           oxfonts::kGridHeight)) {
    return false;
  }
  stored = StoredSymbol(lib, c);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 + oxfonts::kHeaderSize) return 0;
  const uint8_t answer_bits = data[0];
  oxfonts::FontHeader header;
  std::memcpy(&header, data + 1, oxfonts::kHeaderSize);
  // A font whose data could not be loaded never reaches the check.
  if (header.dataSize() > oxfonts::kMaxDataSize) return 0;
  const uint8_t* font_data = data + 1 + oxfonts::kHeaderSize;
  // As from a file: the data size's bytes are there, or the font is never loaded.
  const size_t data_bytes = size - 1 - oxfonts::kHeaderSize;
  if (data_bytes < header.dataSize()) return 0;

  Prompts prompts;
  int answered = 0;
  bool all_yes = true;
  auto pick = [&](pc::Machine& m) -> std::optional<uint8_t> {
    const std::string row = fuzz::CursorRow(m);
    if (row.find("(Y/N)") != std::string::npos) {
      ++prompts.questions;
      const bool yes = answered >= 8 || (answer_bits >> answered & 1);
      ++answered;
      all_yes &= yes;
      return yes ? 'Y' : 'N';
    }
    const std::string screen = fuzz::ScreenText(m);
    if (screen.find("Press [ENTER]") != std::string::npos ||
        screen.find("buffer size corrected.") != std::string::npos) {
      ++prompts.reports;
      return kEnter;
    }
    return std::nullopt;
  };

  bool finished = false;
  pc::Program program{
      "SYMBOLS", 0x20000, [&](pc::Process& p) {
        auto lib = std::make_unique<Library>(p);
        oxfonts::ConsoleStartup(lib->kit);
        lib->header = header;
        std::copy(font_data, font_data + header.dataSize(), lib->data.begin());
        lib->font_count = 1;
        lib->current_font = 1;
        lib->entry(1) = {header.fontName(), static_cast<int32_t>(oxfonts::kFirstFontPosition),
                         header.dataSize()};

        oxfonts::CheckSymbolData(*lib);
        const bool settled = all_yes;
        const Prompts first = prompts;
        const oxfonts::FontHeader checked = lib->header;
        const std::string checked_data(lib->data.begin(), lib->data.begin() + checked.dataSize());
        oxfonts::CheckSymbolData(*lib);
        if (settled) {
          FUZZ_CHECK(prompts.questions == first.questions && prompts.reports == first.reports);
          FUZZ_CHECK(std::memcmp(&lib->header, &checked, oxfonts::kHeaderSize) == 0);
          FUZZ_CHECK(std::string(lib->data.begin(), lib->data.begin() + checked.dataSize()) ==
                     checked_data);
        }

        const std::vector<uint8_t> video = VideoOutsideScreen(p.machine());
        for (const Place& at : kPlaces) {
          for (int c = oxfonts::kFirstSymbol; c <= oxfonts::kLastSymbol; ++c) {
            oxfonts::DrawSymbol(*lib, static_cast<uint8_t>(c), at.column, at.row, at.limit,
                                at.marks);
          }
        }
        FUZZ_CHECK(VideoOutsideScreen(p.machine()) == video);

        for (int c = oxfonts::kFirstSymbol; c <= oxfonts::kLastSymbol; ++c) {
          if (lib->header.offset(c) < 0) continue;
          const int questions = prompts.questions;
          std::string once, twice;
          std::vector<uint16_t> grid_once, grid_twice;
          if (!DrawAndStore(*lib, static_cast<uint8_t>(c), once, grid_once)) continue;
          FUZZ_CHECK(DrawAndStore(*lib, static_cast<uint8_t>(c), twice, grid_twice));
          FUZZ_CHECK(twice == once);
          std::vector<uint16_t> grid_thrice;
          std::string thrice;
          FUZZ_CHECK(DrawAndStore(*lib, static_cast<uint8_t>(c), thrice, grid_thrice));
          FUZZ_CHECK(grid_thrice == grid_twice);
          if (settled) FUZZ_CHECK(prompts.questions == questions);
        }
        finished = true;
        return 0;
      }};

  pc::MachineConfig config;
  config.drive_c = fuzz::DriveFolder();
  pc::Machine machine(config);
  const fuzz::RunResult run = fuzz::RunProgram(machine, program, "", pick);
  FUZZ_CHECK(finished || run.gave_up);
  return 0;
}
