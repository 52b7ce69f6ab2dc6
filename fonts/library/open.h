// Opening the library at start-up (creating a missing one on request), reading the font
// directory and the header-key scan that rebuilds a damaged
// library.
#pragma once
#include <string>
#include <string_view>

#include "fonts/library/library.h"

namespace oxfonts {

// Console start-up, then the library named by the first argument (or OXFONTS.OXF) is opened
// or created, its signature checked and its directory read. May end the program.
void OpenLibrary(Library& lib);

// Upper-cases (bytes 60h-7Fh lose 20h) and adds ".OXF" when the last component has no '.'.
std::string NormalizeFileName(std::string_view name);

// Reads the font headers from offset 20 on into the directory (at most 34).
void ReadDirectory(Library& lib);

// Searches the whole library for header keys, reports the valid headers and, on Y, rebuilds
// the library from them. Always ends the program.
[[noreturn]] void ScanHeaderKeys(Library& lib);

}  // namespace oxfonts
