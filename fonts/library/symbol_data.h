// The current font's symbol data as a whole: its size, and bytes taken out of it. The symbol
// editor and the integrity check both change the data through these.
#pragma once
#include <cstdint>

#include "fonts/library/library.h"

namespace oxfonts {

// Removes `count` bytes of the data at `start` (never past the data's end) and lowers every
// offset behind `start` by the count.
void RemoveDataBytes(Library& lib, uint16_t start, uint16_t count);

// Sets the current font's data size in its header and in its directory entry.
void SetDataSize(Library& lib, uint16_t size);

}  // namespace oxfonts
