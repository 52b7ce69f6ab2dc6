// The symbol data integrity check: makes the current font's offset table and symbol data agree
// before anything relies on them. It repairs terminators and the data size without asking and
// asks before it undefines symbols or removes bytes. Its repairs change only memory and set the
// changed flag, so they reach the file with the next library rewrite.
#pragma once

#include "fonts/library/library.h"

namespace oxfonts {

// Runs on the current font each time it is loaded and before every symbol save. Silent on
// sound data; its questions and reports draw over the caller's screen.
void CheckSymbolData(Library& lib);

}  // namespace oxfonts
