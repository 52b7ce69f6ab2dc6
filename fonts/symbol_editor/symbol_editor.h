// The symbol editor: one symbol of the current font drawn cell by cell on a framed 30 x 12 grid
// of the text screen, with a status line, line drawing, colours and ten-key character sets.
#pragma once
#include <cstdint>

#include "fonts/library/library.h"
#include "fonts/library/symbols.h"

namespace oxfonts {

// Screen rectangle of the grid (the frame lies around it).
inline constexpr int kGridRight = kGridLeft + kGridWidth - 1;   // 54
inline constexpr int kGridBottom = kGridTop + kGridHeight - 1;  // 17

// Edits character c's symbol. True when the grid holds a changed symbol for the caller to
// store (it stays on the screen for SaveSymbol); false when nothing changed or the changes
// were abandoned. Returns with attribute 0, the whole screen as the window and no cursor.
bool EditSymbol(Library& lib, uint8_t c);

}  // namespace oxfonts
