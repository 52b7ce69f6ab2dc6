#include "fonts/library/symbols.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "fonts/console/kit.h"
#include "fonts/library/integrity.h"
#include "platform/machine/machine.h"

namespace oxfonts {

namespace {

constexpr size_t kWidthByte = 0;
constexpr size_t kHeightByte = 1;
constexpr uint16_t kBytesAroundRows = 3;           // width, height and terminator
constexpr size_t kLastStorableOffset = INT16_MAX;  // offsets are signed 16-bit

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kNullAttribute = 0x00;
constexpr uint8_t kStoredForNullAttribute = 0x08;  // a stored attribute is never 00h
constexpr uint8_t kBackgroundBits = 0x70;
constexpr uint8_t kMarkAttribute = attr::kWhite;

constexpr std::string_view kNoRoomMessage = "Symbol will not fit into data buffer";

bool OnScreen(int column, int row) {
  return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
}

pc::FarPtr CellAddress(const Library& lib, int column, int row) {
  return lib.kit.screen_cells +
         static_cast<uint16_t>(2 * ((row - 1) * kScreenColumns + (column - 1)));
}

void PutCell(Library& lib, int column, int row, uint8_t ch, uint8_t attribute) {
  if (!OnScreen(column, row)) return;
  lib.kit.machine.memory().write16(CellAddress(lib, column, row),
                                   static_cast<uint16_t>(ch | (attribute << 8)));
}

uint16_t ScreenCell(const Library& lib, int column, int row) {
  if (!OnScreen(column, row)) return kBlank;
  return lib.kit.machine.memory().read16(CellAddress(lib, column, row));
}

// The symbol's length from its offset through its terminator; a symbol that runs into the end
// of the data ends there.
uint16_t StoredLength(const Library& lib, uint16_t offset) {
  const uint16_t size = lib.header.dataSize();
  if (offset >= size) return 0;
  size_t t = offset + kSymbolRowsStart;
  while (t < size && lib.data[t] != kSymbolTerminator) ++t;
  if (t >= size) return static_cast<uint16_t>(size - offset);
  return static_cast<uint16_t>(t - offset + 1);
}

bool SharedWithAnother(const Library& lib, uint8_t c, int16_t offset) {
  for (int d = kFirstSymbol; d <= kLastSymbol; ++d) {
    if (d != c && lib.header.offset(d) == offset) return true;
  }
  return false;
}

// Whether a symbol starts at `offset`, walking the data from its start symbol by symbol. An
// offset that the user kept after the check called it affected may point into the middle of
// another symbol; freeing bytes from there would cut that symbol short.
bool StartsASymbol(const Library& lib, int16_t offset) {
  const uint16_t size = lib.header.dataSize();
  for (size_t p = 0; p < size; p += StoredLength(lib, static_cast<uint16_t>(p))) {
    if (p == static_cast<size_t>(offset)) return true;
    if (p > static_cast<size_t>(offset)) return false;
  }
  return false;
}

// The bytes DeleteSymbol will free for c: none when another character shares them or when c's
// offset does not start a symbol of its own.
uint16_t FreedBytes(const Library& lib, uint8_t c) {
  int16_t offset = lib.header.offset(c);
  if (offset < 0 || SharedWithAnother(lib, c, offset) || !StartsASymbol(lib, offset)) return 0;
  return StoredLength(lib, static_cast<uint16_t>(offset));
}

void RefuseSave(Library& lib, std::string_view message) {
  lib.kit.console.clearScreen();
  AlarmBeep(lib.kit);
  WaitForEnter(lib.kit, message);
}

// The symbol's rows as stored, reads kept inside the data whatever the bytes say.
DecodedSymbol Decoded(const Library& lib, uint8_t c) {
  const size_t end = std::min<size_t>(lib.header.dataSize(), kMaxDataSize);
  return DecodeSymbol(std::span<const uint8_t>(lib.data.data(), end), lib.header.type,
                      lib.header.offset(c));
}

}  // namespace

void DrawSymbol(Library& lib, uint8_t c, int column, int row, int limit, bool marks, int max_rows) {
  const int16_t offset = lib.header.offset(c);
  if (offset < 0) return;
  const bool color = lib.header.type == kColorFont;
  pc::Console& console = lib.kit.console;
  if (color) console.setAttribute(attr::kWhite);

  const DecodedSymbol symbol = Decoded(lib, c);
  for (const SymbolRow& stored : symbol.rows) {
    if (max_rows-- <= 0) break;
    int drawn = 0;
    for (const SymbolCell& cell : stored.cells) {
      if (drawn >= limit) break;  // cells beyond the limit are skipped whole
      uint8_t ch = cell.ch;
      if (marks && ch == kSolidSpace) ch = kSolidSpaceShown;
      if (color) console.setAttribute(cell.attribute);
      PutCell(lib, column + drawn, row, ch, console.attribute());
      ++drawn;
    }
    if (stored.ended && stored.descender && marks && drawn < limit) {
      if (color) console.setAttribute(kMarkAttribute);
      PutCell(lib, column + drawn, row, kDescenderMark, console.attribute());
    }
    ++row;
  }
}

bool SymbolLargerThan(const Library& lib, uint8_t c, int width, int height) {
  const DecodedSymbol symbol = Decoded(lib, c);
  for (size_t r = 0; r < symbol.rows.size(); ++r) {
    const int cells = static_cast<int>(symbol.rows[r].cells.size());
    // Empty rows past the last row shown would not be stored anyway.
    if (cells > width || (cells > 0 && r >= static_cast<size_t>(height))) return true;
  }
  return false;
}

uint8_t SymbolWidth(const Library& lib, uint8_t c) {
  const int16_t offset = lib.header.offset(c);
  if (offset < 0 || offset >= lib.header.dataSize()) return 0;
  return lib.data[static_cast<uint16_t>(offset) + kWidthByte];
}

GridRow ReadGridRow(Library& lib, int row, int left, int width) {
  const bool color = lib.header.type == kColorFont;
  GridRow out;
  for (int column = left; column < left + width; ++column) {
    const uint16_t cell = ScreenCell(lib, column, row);
    uint8_t ch = cell & 0xFF;
    uint8_t attribute = cell >> 8;
    if (ch == kDescenderMark) {
      out.descender = true;
      continue;
    }
    if (ch == kSolidSpaceShown) ch = kSolidSpace;
    // The terminator and the line end cannot be stored as characters: they would cut the
    // symbol or split the row. They show as blanks, so they are kept as blanks.
    if (ch == kSymbolTerminator || ch == kLineEnd) ch = kBlank;
    out.bytes.push_back(ch);
    if (color) {
      if (attribute == kNullAttribute) attribute = kStoredForNullAttribute;
      out.bytes.push_back(attribute);
    }
  }
  const size_t step = color ? 2 : 1;
  size_t kept = out.bytes.size();
  for (; kept >= step; kept -= step) {
    const size_t last = kept - step;
    if (out.bytes[last] != kBlank) break;
    if (color && (out.bytes[last + 1] & kBackgroundBits) != 0) break;
  }
  out.bytes.erase(out.bytes.begin() + static_cast<std::ptrdiff_t>(kept), out.bytes.end());
  out.cells = static_cast<int>(kept / step);
  return out;
}

std::vector<uint8_t> EncodeGrid(Library& lib, int left, int top, int width, int height) {
  lib.kit.console.gotoXY(1, 1);
  while (height >= 1 && ReadGridRow(lib, top + height - 1, left, width).cells == 0) --height;
  if (height <= 0) return {};

  std::vector<uint8_t> out(kSymbolRowsStart, 0);
  int widest = 0;
  int above_baseline = 0;
  bool below_baseline = false;
  for (int i = 0; i < height; ++i) {
    GridRow row = ReadGridRow(lib, top + i, left, width);
    if (row.descender) below_baseline = true;
    if (lib.header.type == kOutlineFont) {
      for (uint8_t& b : row.bytes) b = OutlineCode(b);
    }
    widest = std::max(widest, row.cells);
    if (below_baseline) {
      row.bytes.push_back(kDescenderMark);
    } else {
      ++above_baseline;
    }
    out.insert(out.end(), row.bytes.begin(), row.bytes.end());
    out.push_back(kLineEnd);
  }
  out[kWidthByte] = static_cast<uint8_t>(widest);
  out[kHeightByte] = static_cast<uint8_t>(above_baseline);
  out.back() = kSymbolTerminator;
  return out;
}

bool SaveSymbol(Library& lib, uint8_t c, int left, int top, int width, int height) {
  lib.changed = true;
  const std::vector<uint8_t> encoded = EncodeGrid(lib, left, top, width, height);
  CheckSymbolData(lib);

  const size_t freed = FreedBytes(lib, c);
  // The integrity check cuts every symbol after the length limit, so a longer one is never
  // stored: it would lose its bottom rows at the next load.
  if (encoded.size() > kMaxSymbolLength) {
    RefuseSave(lib, kTooLongMessage);
    return false;
  }
  // The new symbol goes where the data ends once the old one has left; its offset must be
  // storable in the signed offset table, or the next check would call it corrupt.
  const size_t offset = lib.header.dataSize() - freed;
  const bool empty = encoded.size() < kBytesAroundRows;
  if (!empty && (offset + encoded.size() > kMaxDataSize || offset > kLastStorableOffset)) {
    RefuseSave(lib, kNoRoomMessage);
    return false;
  }
  DeleteSymbol(lib, c);
  if (empty) return true;  // an empty grid leaves c undefined

  const uint16_t size = lib.header.dataSize();
  std::copy(encoded.begin(), encoded.end(), lib.data.begin() + size);
  lib.header.setOffset(c, static_cast<int16_t>(size));
  SetDataSize(lib, static_cast<uint16_t>(size + encoded.size()));
  return true;
}

void DeleteSymbol(Library& lib, uint8_t c) {
  const int16_t offset = lib.header.offset(c);
  if (offset < 0) return;
  const uint16_t freed = FreedBytes(lib, c);
  lib.header.setOffset(c, kNoSymbol);
  // Undefining alone is a change too, when a copy keeps the bytes.
  lib.changed = true;
  RemoveDataBytes(lib, static_cast<uint16_t>(offset), freed);
}

}  // namespace oxfonts
