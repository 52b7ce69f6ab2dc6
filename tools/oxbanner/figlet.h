// FIGlet (.flf) and TOIlet (.tlf) fonts: reading one, turning it into a block font of the
// library, and writing a library font out as one.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/oxbanner/banner_font.h"
#include "tools/oxbanner/layout.h"

namespace oxbanner {

// The most rows a FIGlet character may have before the reader calls the header hostile.
inline constexpr int kMaxFigletHeight = 1000;
inline constexpr char32_t kFirstFigletChar = 32;
inline constexpr char32_t kLastFigletChar = 126;

struct FigletFont {
  bool toilet = false;  // tlf2a: rows are UTF-8
  char32_t hardblank = '$';
  int height = 0;
  int baseline = 0;  // rows from the top down to the baseline, inclusive
  // Rows of characters 32 to 126, end marks removed.
  std::array<std::vector<std::u32string>, kLastFigletChar - kFirstFigletChar + 1> chars;
};

// Reads the header and characters 32 to 126 (the rest of the file is not needed). A malformed
// font is refused with a message that names the line: "line N: ...".
std::optional<FigletFont> ReadFiglet(std::string_view bytes, std::string& error);

// The block font made from characters 21h to 7Eh: the hard blank becomes the solid space, rows
// below the baseline descender rows, characters at their full width with no blanks between.
// Refused with a reason when a character has no code page 437 form, a symbol is larger than
// the 30 x 12 grid, or the name is not 1 to 12 characters. `notes` tells of cells that could
// not be kept as they were.
std::optional<NewFont> FontFromFiglet(const FigletFont& figlet, std::string_view name,
                                      std::string& error, std::string& notes);

// A FIGlet font (`toilet` false: ASCII, the nearest ASCII character for the others) or TOIlet
// font (UTF-8) that figlet and toilet render, at full width, exactly as the banner layout does.
std::string WriteFiglet(const PreparedFont& font, bool toilet);

// UTF-8 text as code points; text that is not UTF-8 is read as Latin-1, byte for byte.
std::u32string DecodeText(std::string_view text);

// The ASCII character nearest to a code page 437 character.
char NearestAscii(uint8_t ch);

}  // namespace oxbanner
