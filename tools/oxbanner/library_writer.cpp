#include "tools/oxbanner/library_writer.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>

#include "fonts/console/kit.h"
#include "fonts/library/library.h"
#include "fonts/library/open.h"
#include "fonts/library/rewrite.h"
#include "fonts/library/symbols.h"
#include "platform/core/memory.h"
#include "platform/dos/dos.h"
#include "platform/harness/harness.h"
#include "platform/machine/machine.h"

namespace oxbanner {

namespace {

constexpr std::string_view kProgramName = "OXBANNER";
constexpr uint16_t kBlankCell = 0x0720;
// The grid is one column wider than a symbol can be, so that a descender row as wide as the
// grid still has room for its '&' mark.
constexpr int kGridColumns = oxfonts::kGridWidth + 1;
constexpr int kGridRows = oxfonts::kGridHeight;
// Enough for each "Press [ENTER]" a failed run shows; a run still waiting after them is ended.
constexpr int kEnterPresses = 4;

struct Outcome {
  bool written = false;
  std::string error;
};

std::string CharName(uint8_t c) {
  return std::string("'") + static_cast<char>(c) + "'";
}

// Puts the grid on the screen where the symbol editor keeps it, descender rows ending in '&'.
void ShowGrid(oxfonts::Library& lib, const SymbolGrid& grid) {
  pc::Memory& memory = lib.kit.machine.memory();
  auto cell = [&](int column, int row) {
    return lib.kit.screen_cells +
           static_cast<uint16_t>(2 * ((row - 1) * oxfonts::kScreenColumns + (column - 1)));
  };
  for (int r = 0; r < kGridRows; ++r) {
    for (int c = 0; c < kGridColumns; ++c) {
      memory.write16(cell(oxfonts::kGridLeft + c, oxfonts::kGridTop + r), kBlankCell);
    }
  }
  for (size_t r = 0; r < grid.rows.size() && r < static_cast<size_t>(kGridRows); ++r) {
    const GridLine& line = grid.rows[r];
    const int row = oxfonts::kGridTop + static_cast<int>(r);
    int c = 0;
    for (; c < static_cast<int>(line.cells.size()) && c < oxfonts::kGridWidth; ++c) {
      const GridCell& g = line.cells[static_cast<size_t>(c)];
      memory.write16(cell(oxfonts::kGridLeft + c, row),
                     static_cast<uint16_t>(g.ch | (g.attribute << 8)));
    }
    if (line.descender) {
      memory.write16(cell(oxfonts::kGridLeft + c, row),
                     static_cast<uint16_t>(oxfonts::kDescenderMark | 0x0700));
    }
  }
}

// Builds the font in the buffers as the current font at the end of the directory, symbol by
// symbol, then writes the library anew.
bool AppendOne(oxfonts::Library& lib, const NewFont& font, Outcome& outcome) {
  using namespace oxfonts;
  if (lib.font_count >= kMaxFonts) {
    outcome.error = "the library holds 34 fonts already; " + font.name + " was not added";
    return false;
  }
  lib.header = NewFontHeader(font.name, font.type, static_cast<uint8_t>(font.blanks + 1));
  lib.data.fill(0);
  lib.entry(++lib.font_count) = {font.name, 0, 0};
  lib.current_font = lib.font_count;
  lib.changed = true;
  for (const auto& [c, grid] : font.symbols) {
    ShowGrid(lib, grid);
    const std::vector<uint8_t> encoded =
        EncodeGrid(lib, kGridLeft, kGridTop, kGridColumns, kGridRows);
    const size_t size = lib.header.dataSize();
    std::string why;
    if (encoded.size() > static_cast<size_t>(kMaxSymbolLength)) {
      why = " takes " + std::to_string(encoded.size()) + " bytes; a symbol holds at most 375";
    } else if (size + encoded.size() > kMaxDataSize || size > INT16_MAX) {
      // Offsets are signed 16-bit: no symbol may start past 32767 either.
      why = " does not fit into the font's symbol data (35156 bytes at most)";
    }
    if (!why.empty()) {
      outcome.error = "font " + font.name + ": symbol " + CharName(c) + why;
      lib.entry(lib.font_count--) = DirectoryEntry{};
      lib.current_font = kNoFont;
      lib.changed = false;
      return false;
    }
    SaveSymbol(lib, c, kGridLeft, kGridTop, kGridColumns, kGridRows);
  }
  RewriteLibrary(lib);
  return !lib.changed;
}

std::string ScreenText(const pc::Harness& harness) {
  std::string text;
  std::string screen = harness.screen();
  size_t start = 0;
  while (start < screen.size()) {
    size_t end = screen.find('\n', start);
    if (end == std::string::npos) end = screen.size();
    std::string line = screen.substr(start, end - start);
    while (!line.empty() && line.front() == ' ') line.erase(0, 1);
    if (!line.empty()) text += (text.empty() ? "" : " ") + line;
    start = end + 1;
  }
  // Nobody is there to press Enter.
  constexpr std::string_view kPressEnter = "   Press [ENTER]";
  if (text.ends_with(kPressEnter)) text.resize(text.size() - kPressEnter.size());
  return text;
}

// The file of the folder whose name matches `path`'s without regard to case; an exact match
// wins.
std::optional<std::filesystem::path> FindCaseless(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return path;
  const std::string wanted = path.filename().string();
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), ec)) {
    const std::string found = entry.path().filename().string();
    if (found.size() == wanted.size() &&
        std::equal(found.begin(), found.end(), wanted.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        })) {
      return entry.path();
    }
  }
  return std::nullopt;
}

}  // namespace

bool AppendFonts(const std::filesystem::path& library, const std::vector<NewFont>& fonts,
                 std::string& error, std::string* warning) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(library, ec);
  if (ec || !full.has_filename()) {
    error = "cannot use the library name " + library.string();
    return false;
  }
  // DOS finds the library whatever the case of its name.
  const std::optional<std::filesystem::path> present = FindCaseless(full);
  const bool existed = present.has_value();
  // A damaged library is not touched.
  if (existed && !ReadLibrary(*present, error, warning)) return false;

  pc::MachineConfig config;
  config.drive_c = full.parent_path();
  Outcome outcome;
  bool created = false;
  {
    pc::Harness harness(config);
    const std::string dos_name = "C:\\" + full.filename().string();
    pc::Program program{std::string(kProgramName), 0x10000, [&](pc::Process& process) {
                          using namespace oxfonts;
                          Library lib(process);
                          ConsoleStartup(lib.kit);
                          lib.name = dos_name;
                          pc::DosResult opened = lib.dos.open(dos_name, pc::dos_open::kReadWrite);
                          if (!opened.ok && !existed) {
                            pc::DosResult made = lib.dos.createNew(dos_name);
                            if (made.ok) {
                              created = true;
                              const bool ok =
                                  WriteBlock(lib, made.value, kSignature, OnDosError::kFallShort);
                              lib.dos.close(made.value);
                              if (ok) opened = lib.dos.open(dos_name, pc::dos_open::kReadWrite);
                            }
                          }
                          if (!opened.ok) {
                            outcome.error = "cannot open " + full.string() + " for writing";
                            return 1;
                          }
                          lib.file = opened.value;
                          lib.file_open = true;
                          ReadDirectory(lib);
                          for (const NewFont& font : fonts) {
                            if (!AppendOne(lib, font, outcome)) {
                              CloseLibrary(lib);
                              return 1;
                            }
                          }
                          CloseLibrary(lib);
                          outcome.written = true;
                          return 0;
                        }};
    harness.start(program);
    if (!outcome.written && outcome.error.empty()) {
      // The editor's code reported a file fault on its screen (and may wait for Enter).
      outcome.error = "writing " + full.string() + " failed: " + ScreenText(harness);
    }
    // A failed rewrite waits for Enter before it removes its temporary fonts file: the key is
    // pressed for the user, so that the run ends as the editor's code ends it.
    for (int n = 0; n < kEnterPresses && harness.running(); ++n) harness.press(pc::scan::kEnter);
  }
  // DOS writes names in capitals: the library goes back under the name it was asked for.
  if (std::optional<std::filesystem::path> found = FindCaseless(full); found && *found != full) {
    std::filesystem::rename(*found, full, ec);
  }
  if (!outcome.written && created) {
    // Nothing of ours is lost when the library that was made for this run goes again, as long
    // as it is still the bare signature.
    if (std::filesystem::file_size(full, ec) == oxfonts::kSignatureSize) {
      std::filesystem::remove(full, ec);
    }
  }
  error = outcome.error;
  return outcome.written;
}

}  // namespace oxbanner
