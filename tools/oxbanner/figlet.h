// FIGlet (.flf) and TOIlet (.tlf) fonts and the library: turning one into a block font of the
// library, and writing a library font out as one.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/oxbanner/banner_font.h"
#include "tools/oxbanner/figlet_font.h"
#include "tools/oxbanner/layout.h"

namespace oxbanner {

inline constexpr char32_t kFirstFigletChar = 32;
inline constexpr char32_t kLastFigletChar = 126;

// The block font made from characters 21h to 7Eh of a FIGlet or TOIlet font: the hard blank
// becomes the solid space, rows below the baseline descender rows. A full-width font keeps its
// characters as drawn, with no blanks between them; a kerning or smushing font has each symbol
// cut to its ink, and as its spacing the fewest blank columns figlet's kerning leaves between
// two of its letters. Refused with a reason when a character has no code page 437 form, a
// symbol is larger than the 30 x 12 grid, or the name is not 1 to 12 characters. `notes`
// tells of what the library font could not keep: smushing, the direction, cells holding bytes
// the format keeps for itself.
std::optional<NewFont> FontFromFiglet(const FigFont& figlet, std::string_view name,
                                      std::string& error, std::string& notes);

// A FIGlet font (`toilet` false: ASCII, the nearest ASCII character for the others) or TOIlet
// font (UTF-8) that figlet and toilet render, at full width, exactly as the banner layout does.
std::string WriteFiglet(const PreparedFont& font, bool toilet);

}  // namespace oxbanner
