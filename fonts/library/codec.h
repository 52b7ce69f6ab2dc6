// The symbol codec on its own: stored symbol bytes to rows of cells and outline glyphs to and
// from their codes. It reads the symbol data alone (no screen, no machine), so the editor, the
// banner tools and the fuzz targets share one decoder.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace oxfonts {

// How editing screens and font sources show the solid space (FFh), which itself shows as a
// blank.
inline constexpr uint8_t kSolidSpaceShown = 0xF7;

// One stored symbol as rows of cells. Outline codes come back as the characters they show;
// block and colour cells as stored (FFh is the solid space). Block and outline cells carry no
// attribute of their own.
struct SymbolCell {
  uint8_t ch = 0x20;
  uint8_t attribute = 0;  // colour fonts only
};
struct SymbolRow {
  std::vector<SymbolCell> cells;
  bool descender = false;  // the row lies below the baseline
  bool ended = false;      // a line end or the terminator closed it (not the data's end)
};
struct DecodedSymbol {
  std::vector<SymbolRow> rows;
  int width = 0;  // the longest decoded row, whatever the width byte says
  int above = 0;  // rows above the first descender row
};
// Decodes the symbol at `offset` of `data` for a font of `type`. Reads stay inside `data`; an
// offset outside it gives no rows.
DecodedSymbol DecodeSymbol(std::span<const uint8_t> data, uint8_t type, int16_t offset);

// The character an outline code shows as (a blank for a byte outside the sixteen codes).
uint8_t OutlineGlyph(uint8_t code);
// The outline code that shows as `ch` (the blank code for a character no code shows).
uint8_t OutlineCode(uint8_t ch);

}  // namespace oxfonts
