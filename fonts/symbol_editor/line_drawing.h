// Line drawing: while it is on, the arrow keys lay single or double box lines, bend them into
// corners where the path turns and join them into tees and crosses with lines already in the
// grid. The pen's state (EditorSettings::pen) is kept for the whole run.
#pragma once
#include <cstdint>

#include "fonts/symbol_editor/editor.h"

namespace oxfonts {

// Line styles 1 to 4 and shapes 1 to 11 (see kBoxCharacters in line_drawing.cpp).
inline constexpr int kLineStyles = 4;
inline constexpr int kShapes = 11;

// The box character of a style and shape.
uint8_t BoxCharacter(int style, int shape);

// For the cell the cursor has just entered, at the top of the editor's loop.
void JoinOnEntry(Editor& e);
// For the cell the cursor is about to leave with the arrow key `arrow` (a scan code).
void JoinOnLeave(Editor& e, uint8_t arrow);

}  // namespace oxfonts
