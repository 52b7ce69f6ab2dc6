// Fonts as the banner tools see them: a font read from a library file (header and symbol data,
// decoded through the symbol codec), and a font to be written, held as symbol grids.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fonts/library/codec.h"
#include "fonts/library/format.h"

namespace oxbanner {

// One font of a library, read-only.
struct BannerFont {
  oxfonts::FontHeader header{};
  std::vector<uint8_t> data;  // exactly the header's data size
  std::string name;
  uint8_t type = oxfonts::kBlockFont;
  int blanks = 1;  // blank columns between symbols

  bool defined(uint8_t c) const;
  oxfonts::DecodedSymbol symbol(uint8_t c) const;  // no rows for an undefined character
};

// Reads every font of a library file (at most 34). A damaged library (no signature, a header
// without its key, an invalid type or size) is refused with a reason. A library that ends
// inside its last font is read up to the font before, and `warning` (when given) says where
// it ends.
std::optional<std::vector<BannerFont>> ReadLibrary(const std::filesystem::path& path,
                                                   std::string& error,
                                                   std::string* warning = nullptr);
std::optional<std::vector<BannerFont>> ParseLibrary(const std::vector<uint8_t>& bytes,
                                                    std::string& error,
                                                    std::string* warning = nullptr);

// A font to be written into a library: its symbols as rows of code page 437 cells.
struct GridCell {
  uint8_t ch = 0x20;
  uint8_t attribute = 0x07;  // colour fonts only
};
struct GridLine {
  std::vector<GridCell> cells;
  bool descender = false;  // below the baseline
};
struct SymbolGrid {
  std::vector<GridLine> rows;
};
struct NewFont {
  std::string name;  // 1 to 12 characters
  uint8_t type = oxfonts::kBlockFont;
  int blanks = 1;                         // 0 to 40
  std::map<uint8_t, SymbolGrid> symbols;  // characters 33 to 126
};

}  // namespace oxbanner
