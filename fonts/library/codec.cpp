#include "fonts/library/codec.h"

#include <algorithm>
#include <array>

#include "fonts/library/format.h"

namespace oxfonts {

namespace {

constexpr uint8_t kBlank = 0x20;

// Outline code 40h + i shows as kOutlineGlyphs[i]; encoding looks glyphs 1 to 15 up.
constexpr uint8_t kFirstOutlineCode = 0x40;
constexpr std::array<uint8_t, 16> kOutlineGlyphs = {0x20, 0xCD, 0xC4, 0xB3,       0xBA, 0xD5,
                                                    0xBB, 0xD6, 0xBF, 0xC8,       0xBE, 0xC0,
                                                    0xBD, 0xB5, 0xC7, kSolidSpace};

}  // namespace

uint8_t OutlineCode(uint8_t ch) {
  auto it = std::find(kOutlineGlyphs.begin() + 1, kOutlineGlyphs.end(), ch);
  if (it == kOutlineGlyphs.end()) return kFirstOutlineCode;
  return static_cast<uint8_t>(kFirstOutlineCode + (it - kOutlineGlyphs.begin()));
}

uint8_t OutlineGlyph(uint8_t code) {
  // Codes outside the sixteen come only from damaged or foreign files; they show as blanks.
  if (code < kFirstOutlineCode || code >= kFirstOutlineCode + kOutlineGlyphs.size()) return kBlank;
  return kOutlineGlyphs[code - kFirstOutlineCode];
}

DecodedSymbol DecodeSymbol(std::span<const uint8_t> data, uint8_t type, int16_t offset) {
  DecodedSymbol out;
  if (offset < 0) return out;
  const bool color = type == kColorFont;
  bool descender = false;
  SymbolRow row;
  for (size_t p = static_cast<uint16_t>(offset) + kSymbolRowsStart; p < data.size();) {
    const uint8_t b = data[p++];
    if (b == kDescenderMark) {
      descender = true;
      continue;
    }
    if (b == kLineEnd || b == kSymbolTerminator) {
      row.descender = descender;
      row.ended = true;
      out.rows.push_back(std::move(row));
      row = SymbolRow{};
      if (b == kSymbolTerminator) break;
      continue;
    }
    SymbolCell cell{type == kOutlineFont ? OutlineGlyph(b) : b, 0};
    if (color) {
      if (p >= data.size()) break;  // a cell whose attribute the data lost is not shown
      cell.attribute = data[p++];
    }
    row.cells.push_back(cell);
  }
  // A symbol that runs into the data's end keeps its last row, open.
  if (!row.cells.empty()) {
    row.descender = descender;
    out.rows.push_back(std::move(row));
  }
  for (const SymbolRow& r : out.rows) {
    out.width = std::max(out.width, static_cast<int>(r.cells.size()));
    if (!r.descender && out.above == static_cast<int>(&r - out.rows.data())) ++out.above;
  }
  return out;
}

}  // namespace oxfonts
