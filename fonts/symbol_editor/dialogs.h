// The symbol editor's full-screen dialogs. Each covers the editor screen and gives it back
// exactly as it was.
#pragma once

#include "fonts/symbol_editor/editor.h"

namespace oxfonts {

// Alt-A: shows the colours and asks for a foreground (0 to 31) and a background (0 to 7).
void ColorDialog(Editor& e);
// Alt-F: the 15 sets of F1 to F10 with a marker the arrows and Alt-F1 to Ctrl-F5 move; any
// other key takes the set at the marker.
void FunctionKeySetsScreen(Editor& e);
// Alt-H: the keys, and an example of a filled symbol with a descender row.
void HelpScreen(Editor& e);
// A whole number from 0 to `largest` typed at screen (column, row); Enter alone gives `value`.
int ReadNumber(Editor& e, int value, int largest, int column, int row);

}  // namespace oxfonts
