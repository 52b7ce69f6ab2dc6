// Appending fonts to a font library. The writing is done by the font editor's own library
// code, run in a headless virtual PC whose drive C: is the library's folder: every font is
// stored symbol by symbol through the editor's symbol encoder and the library is then written
// anew through its temporary fonts file, which takes the old library's place only when
// complete. A failure leaves the library as it was.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "fonts/banner/banner_font.h"

namespace oxbanner {

// Appends the fonts in order (a missing library is created first and removed again when
// nothing could be written). True on success; otherwise `error` says why and names the first
// symbol that does not fit, and the fonts appended before it stay. `warning` (when given) tells
// of a library that ends inside its last font: the font editor's code, which writes the
// library, keeps such a font with its missing end blank, or refuses a header cut short.
bool AppendFonts(const std::filesystem::path& library, const std::vector<NewFont>& fonts,
                 std::string& error, std::string* warning = nullptr);

}  // namespace oxbanner
