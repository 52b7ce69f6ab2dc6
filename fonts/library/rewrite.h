// Writing the library anew: a complete new library goes into OXFONTS.$$$ beside it, which then
// takes the library's place in one step.
#pragma once

#include "fonts/library/library.h"

namespace oxfonts {

inline constexpr std::string_view kTempFileName = "OXFONTS.$$$";

// Writes the directory's fonts in directory order (the current font from memory, the others
// copied from the old file) when the changed flag is set; clears it on success.
void RewriteLibrary(Library& lib);

// The same, for a caller holding a directory position: returns where that font stands
// afterwards, or 0 when it left the list (a font that never reached the file).
int RewriteLibrary(Library& lib, int position);

}  // namespace oxfonts
