// Opening the library at start-up (creating a missing one on request), reading the font
// directory, the fatal file error report and the header-key scan that rebuilds a damaged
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

// Reports "<what> fault accessing <library>.  Aborting..." and ends the program.
[[noreturn]] void FatalFileError(Library& lib, std::string_view what);

// Moves the library's file position to `position`; a failure is a fatal seek fault.
void SeekLibrary(Library& lib, int32_t position);

// Searches the whole library for header keys, reports the valid headers and, on Y, rebuilds
// the library from them. Always ends the program.
[[noreturn]] void ScanHeaderKeys(Library& lib);

}  // namespace oxfonts
