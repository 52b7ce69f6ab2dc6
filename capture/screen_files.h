// The four screen file formats OXCATCH writes, as bytes made from a text screen's cells:
// the native .OX header, the self-displaying .COM program, ANSI and ASCII text. Also the
// numbered file names. Nothing here touches DOS: the resident writer sends these bytes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/le_fields.h"

namespace oxcatch {

// Where the text of a video mode lies; nothing for a mode that is not captured.
std::optional<uint16_t> videoSegmentForMode(uint8_t mode);

// The native screen file's header. Every field is built from bytes, so the struct has the
// stored layout on any host and goes out as it lies.
struct NativeHeader {
  pc::PString<21> title;
  pc::PString<4> version;
  std::array<pc::Le16, 6> ones;
  pc::Le16 columns;  // the set size fields hold the low byte of the size
  pc::Le16 rows;
  std::array<uint8_t, 6> zeros1;
  std::array<uint8_t, 2> magic1;
  std::array<uint8_t, 5> zeros2;
  std::array<uint8_t, 7> flags;
  pc::PString<80> ruler1;
  std::array<uint8_t, 2> colours;
  std::array<uint8_t, 7> zeros3;
  uint8_t marker;
  std::array<uint8_t, 4> zeros4;
  pc::Le16 page_columns;
  pc::Le16 page_rows;
  pc::Le16 pages;
  pc::PString<80> ruler2;
  std::array<uint8_t, 95> zeros5;
  pc::Le16 columns2;
  pc::Le16 rows2;
  pc::Le16 one1;
  pc::Le16 one2;
  uint8_t zero6;
  std::array<uint8_t, 17> trailer;
};
inline constexpr size_t kNativeHeaderBytes = 366;
static_assert(sizeof(NativeHeader) == kNativeHeaderBytes);
static_assert(offsetof(NativeHeader, version) == 22);
static_assert(offsetof(NativeHeader, ones) == 27);
static_assert(offsetof(NativeHeader, columns) == 39);
static_assert(offsetof(NativeHeader, rows) == 41);
static_assert(offsetof(NativeHeader, magic1) == 49);
static_assert(offsetof(NativeHeader, flags) == 56);
static_assert(offsetof(NativeHeader, ruler1) == 63);
static_assert(offsetof(NativeHeader, colours) == 144);
static_assert(offsetof(NativeHeader, marker) == 153);
static_assert(offsetof(NativeHeader, page_columns) == 158);
static_assert(offsetof(NativeHeader, ruler2) == 164);
static_assert(offsetof(NativeHeader, zeros5) == 245);
static_assert(offsetof(NativeHeader, columns2) == 340);
static_assert(offsetof(NativeHeader, one1) == 344);
static_assert(offsetof(NativeHeader, zero6) == 348);
static_assert(offsetof(NativeHeader, trailer) == 349);

// The display program at the start of a .COM screen file. DOS loads the file at offset 100h,
// and the code reaches its data at fixed addresses, so each field stays where the code
// expects it.
inline constexpr uint16_t kComLoadOffset = 0x100;
inline constexpr size_t kComCodeBytes = 113;
struct ComProgram {
  std::array<uint8_t, 2> jump;  // over the data, to the code
  uint8_t nop;
  uint8_t cell_by_cell;  // 0: each row in one block move
  uint8_t rows;
  pc::Le16 columns;           // low byte of the column count
  pc::Le16 first_row_offset;  // in video memory
  std::array<uint8_t, 28> title;
  uint8_t end_of_file;
  std::array<uint8_t, 25> unsupported;  // "$"-terminated for DOS 09h
  std::array<uint8_t, kComCodeBytes> code;
};
inline constexpr size_t kComProgramBytes = 176;
static_assert(sizeof(ComProgram) == kComProgramBytes);
// The addresses the code uses: 103h, 104h, 105h, 107h, 126h, and 1B0h for the first cell.
static_assert(offsetof(ComProgram, cell_by_cell) == 0x103 - kComLoadOffset);
static_assert(offsetof(ComProgram, rows) == 0x104 - kComLoadOffset);
static_assert(offsetof(ComProgram, columns) == 0x105 - kComLoadOffset);
static_assert(offsetof(ComProgram, first_row_offset) == 0x107 - kComLoadOffset);
static_assert(offsetof(ComProgram, title) == 9);
static_assert(offsetof(ComProgram, end_of_file) == 37);
static_assert(offsetof(ComProgram, unsupported) == 0x126 - kComLoadOffset);
static_assert(offsetof(ComProgram, code) == 63);
static_assert(kComProgramBytes == 0x1B0 - kComLoadOffset);

NativeHeader nativeHeader(uint16_t columns, uint16_t rows);
ComProgram comProgram(uint16_t columns, uint16_t rows);

// The whole text of a .ANS or .ASC file. Cells are character (low byte) and attribute (high
// byte), row after row. The text is built in one buffer so that it goes out in as few writes
// as the writer's buffer allows.
std::string ansiText(std::span<const uint16_t> cells, int columns, int rows);
std::string asciiText(std::span<const uint16_t> cells, int columns, int rows);

// Cells of a row that text files keep: up to the last one that is not a blank on black.
int keptCells(std::span<const uint16_t> row);
// The ANSI sequence that turns attribute `from` into `to` (from FFFFh at a row's start).
std::string attributeSequence(uint16_t to, uint16_t from);

// One row per screen file format, shared by OXCATCH and oxcatch-run: a new format is a row
// here and its writer. A format either puts a header before the cells as they lie in video
// memory (`header`) or is text made from the cells (`text`).
struct ScreenFormat {
  uint8_t code;                // as the settings and the command line keep it (format::k...)
  std::string_view name;       // as the status report names it
  std::string_view extension;  // with its dot
  std::string (*header)(uint16_t columns, uint16_t rows);
  std::string (*text)(std::span<const uint16_t> cells, int columns, int rows);
  // The most columns and rows the file can tell (the header holds the sizes in a byte).
  uint16_t max_side;
};
// The row of a format code; nothing for an unknown code.
const ScreenFormat* screenFormat(uint8_t format_code);
// Extension (with its dot) of a file format code; nothing for an unknown code.
std::optional<std::string_view> extensionFor(uint8_t format_code);
// Save directory, "\" unless it ends in one, the eight counter characters, the extension.
std::string screenFileName(std::string_view directory, std::string_view counter,
                           std::string_view extension);

inline constexpr size_t kCounterLength = 8;
inline constexpr size_t kCounterDigits = 4;  // the last four characters
inline constexpr uint32_t kCounterNames = 10000;
// Moves the counter's four digits one on, from 9999 back to 0000.
void advanceCounter(std::span<char, kCounterLength> counter);

}  // namespace oxcatch
