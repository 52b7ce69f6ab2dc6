// Fonts built byte by byte for the seed corpora and as the library the import target imports
// into: a block, an outline and a colour font with a few symbols each (one with a descender).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fonts/library/format.h"

namespace fuzz {

using Bytes = std::string;

// A symbol: width, height above the baseline, rows separated by line ends, the terminator.
inline Bytes Symbol(uint8_t width, uint8_t height, const std::vector<Bytes>& rows) {
  Bytes s{static_cast<char>(width), static_cast<char>(height)};
  for (size_t i = 0; i < rows.size(); ++i) {
    s += rows[i];
    s += static_cast<char>(i + 1 < rows.size() ? oxfonts::kLineEnd : oxfonts::kSymbolTerminator);
  }
  return s;
}

struct SeedFont {
  std::string name;
  uint8_t type;
  std::vector<std::pair<uint8_t, Bytes>> symbols;
};

// Header and data of a font: the symbols back to back in the order given.
inline Bytes FontBytes(const SeedFont& font) {
  oxfonts::FontHeader h = oxfonts::NewFontHeader(font.name, font.type, oxfonts::kDefaultSpacing);
  Bytes data;
  for (const auto& [c, symbol] : font.symbols) {
    h.setOffset(c, static_cast<int16_t>(data.size()));
    data += symbol;
  }
  h.setDataSize(static_cast<uint16_t>(data.size()));
  return Bytes(reinterpret_cast<const char*>(&h), oxfonts::kHeaderSize) + data;
}

inline Bytes Signature() {
  return Bytes(reinterpret_cast<const char*>(oxfonts::kSignature.data()), oxfonts::kSignatureSize);
}

inline std::vector<SeedFont> Fonts() {
  const char b = static_cast<char>(0xDB), half = static_cast<char>(0xDF);
  SeedFont block{"BLOCK",
                 oxfonts::kBlockFont,
                 {{'A', Symbol(3, 2, {{b, half, b}, {b, ' ', b}})},
                  {'g', Symbol(2, 1, {{b, b}, {half, b, '&'}})},
                  {'!', Symbol(1, 1, {{b}})}}};
  // Outline codes 40h-4Fh stand for the line-drawing characters.
  SeedFont outline{"OUTLINE",
                   oxfonts::kOutlineFont,
                   {{'O', Symbol(3, 3, {"EBF", "C@C", "ICL"})}, {'-', Symbol(2, 1, {"BB"})}}};
  // Colour fonts store each cell as character and attribute.
  SeedFont color{"COLOR",
                 oxfonts::kColorFont,
                 {{'C', Symbol(2, 2, {{b, 0x1E, b, 0x2C}, {' ', 0x40, b, 0x0F}})},
                  {'.', Symbol(1, 1, {{static_cast<char>(0xFE), static_cast<char>(0x8E)}})}}};
  return {block, outline, color};
}

// The signature and the three fonts.
inline Bytes SeedLibrary() {
  Bytes bytes = Signature();
  for (const SeedFont& f : Fonts()) bytes += FontBytes(f);
  return bytes;
}

}  // namespace fuzz
