// The four screen file formats OXCATCH writes, as bytes made from a text screen's cells:
// the native .OX header, the self-displaying .COM program, ANSI and ASCII text. Also the
// numbered file names. Nothing here touches DOS: the resident writer sends these bytes.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace oxcatch {

// Where the text of a video mode lies; nothing for a mode that is not captured.
std::optional<uint16_t> videoSegmentForMode(uint8_t mode);

// The native screen file's header. Every field is a byte array, so the layout has no gaps.
struct NativeHeader {
  uint8_t title_length[1];
  uint8_t title[21];
  uint8_t version_length[1];
  uint8_t version[4];
  uint8_t ones[12];
  uint8_t columns[2];
  uint8_t rows[2];
  uint8_t zeros1[6];
  uint8_t magic1[2];
  uint8_t zeros2[5];
  uint8_t flags[7];
  uint8_t ruler1_length[1];
  uint8_t ruler1[80];
  uint8_t colours[2];
  uint8_t zeros3[7];
  uint8_t marker[1];
  uint8_t zeros4[4];
  uint8_t page_columns[2];
  uint8_t page_rows[2];
  uint8_t pages[2];
  uint8_t ruler2_length[1];
  uint8_t ruler2[80];
  uint8_t zeros5[95];
  uint8_t columns2[2];
  uint8_t rows2[2];
  uint8_t one1[2];
  uint8_t one2[2];
  uint8_t zero6[1];
  uint8_t trailer[17];
};
static_assert(sizeof(NativeHeader) == 366);

// The display program at the start of a .COM screen file (loaded at offset 100h).
struct ComProgram {
  uint8_t jump[2];
  uint8_t nop[1];
  uint8_t cell_by_cell[1];
  uint8_t rows[1];
  uint8_t columns[2];
  uint8_t first_row_offset[2];
  uint8_t title[28];
  uint8_t end_of_file[1];
  uint8_t unsupported[25];
  uint8_t code[113];
};
static_assert(sizeof(ComProgram) == 176);

NativeHeader nativeHeader(uint16_t columns, uint16_t rows);
ComProgram comProgram(uint16_t columns, uint16_t rows);

// Receives one piece of a text file; each piece is one DOS write. False stops the writer.
using PieceSink = std::function<bool(std::string_view)>;

// Cells are character (low byte) and attribute (high byte), row after row. Both writers
// return false as soon as the sink refuses a piece.
bool writeAnsi(std::span<const uint16_t> cells, int columns, int rows, const PieceSink& put);
bool writeAscii(std::span<const uint16_t> cells, int columns, int rows, const PieceSink& put);

// Cells of a row that text files keep: up to the last one that is not a blank on black.
int keptCells(std::span<const uint16_t> row);
// The ANSI sequence that turns attribute `from` into `to` (from FFFFh at a row's start).
std::string attributeSequence(uint16_t to, uint16_t from);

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
