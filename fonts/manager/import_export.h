// Font files: Export writes one font of the library into a file of its own (the library
// signature and that font), Import appends every font of such a file, or of a whole library,
// to the library.
#pragma once

#include "fonts/library/library.h"

namespace oxfonts {

// The E command: picks a font and writes it, unsaved changes included, to a file the user
// names. An existing file is replaced only when the user agrees, and only by a complete new
// one: a failed export leaves it as it was. The library itself is never a target.
void ExportFont(Library& lib);

// The I command: appends the fonts of a file the user names, up to 34 in the library; the last
// one becomes the current font. Each font reaches the end of the library file as it is read,
// so the directory and the file agree after every one.
void ImportFonts(Library& lib);

}  // namespace oxfonts
