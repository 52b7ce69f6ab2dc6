// A readable text source of fonts, from which the demo library is built. The format:
//
//   # a comment line
//   font NAME TYPE BLANKS        TYPE is outline, block or color; BLANKS 0 to 40
//   char C                       the symbol of character C (! to ~)
//   |row|                        a row above the baseline, UTF-8 between the bars;
//                                $ is the solid space
//   &|row|                       a row below the baseline (a descender row)
//   :|hex|                       colour fonts: the foreground of each cell of the row above
//   ;|hex|                       colour fonts: its background (0 when the line is missing)
//
// Outline fonts are drawn with the line characters OXFONTS shows for outline codes.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/oxbanner/banner_font.h"

namespace oxbanner {

// The fonts of a source; an error names the line ("line N: ...").
std::optional<std::vector<NewFont>> ReadFontSource(std::string_view text, std::string& error);

}  // namespace oxbanner
