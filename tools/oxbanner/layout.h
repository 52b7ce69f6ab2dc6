// Banner layout: text typed with a font the way the editor types it. Symbols stand side by
// side with the font's blank columns between them, every line of text is as high as the font's
// tallest symbol above the baseline plus its deepest descender, and each symbol's bottom row
// above the baseline sits on the baseline, so descender rows hang below it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/oxbanner/banner_font.h"

namespace oxbanner {

inline constexpr uint8_t kPlainAttribute = 0x07;

// One cell of the picture: a code page 437 character and, for colour fonts, its attribute.
// Cells of block and outline fonts and the gaps between symbols carry no colour.
struct Cell {
  uint8_t ch = 0x20;
  uint8_t attribute = kPlainAttribute;
  bool colored = false;

  // Shows nothing: a blank with no background colour.
  bool blank() const { return ch == 0x20 && (!colored || (attribute & 0x70) == 0); }
};

// Rows of cells; rows may differ in length.
struct Canvas {
  std::vector<std::vector<Cell>> rows;
  int width() const;
};

// A font with every symbol decoded once, and the measures the layout uses.
class PreparedFont {
 public:
  explicit PreparedFont(const BannerFont& font);

  const BannerFont& font() const { return font_; }
  int ascent() const { return ascent_; }    // rows above the baseline
  int descent() const { return descent_; }  // rows below it
  int height() const { return ascent_ + descent_; }
  int blanks() const { return font_.blanks; }
  // The gap a space makes: half the average width of the font's letters and digits (rounded
  // up, at least 1 column); the font's blanks come on both sides as around any symbol.
  int spaceWidth() const { return space_; }
  bool defined(uint8_t c) const;
  const oxfonts::DecodedSymbol& symbol(uint8_t c) const;  // empty for an undefined character
  // The columns the character takes before the next one: symbol width plus blanks, a space
  // gap plus blanks, 0 for a character the font lacks (it is skipped).
  int advance(uint8_t c) const;

 private:
  const BannerFont& font_;
  std::array<oxfonts::DecodedSymbol, 256> symbols_{};
  std::array<bool, 256> defined_{};
  int ascent_ = 0;
  int descent_ = 0;
  int space_ = 1;
};

// The columns a line of text takes (no blanks after its last symbol).
int LineWidth(const PreparedFont& font, std::string_view line);

// Splits code page 437 text into banner lines: at each line feed, and, with a width above 0,
// between words so that each line fits the width as figlet wraps (a word wider than the width
// alone is broken between its characters).
std::vector<std::string> WrapText(const PreparedFont& font, std::string_view text, int width);

// Draws the lines one below the other. Characters the font lacks are skipped; `missing`
// collects them, each once.
Canvas LayoutLines(const PreparedFont& font, const std::vector<std::string>& lines,
                   std::string* missing = nullptr);

}  // namespace oxbanner
