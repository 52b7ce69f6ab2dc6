// The font picker: the user chooses a font from the main screen's list, which is then loaded
// as the current font (pending changes of the previous one saved first) and checked.
#pragma once
#include <string_view>

#include "fonts/library/library.h"

namespace oxfonts {

// Entry point of every main-screen command that works on one font. Shows `title` over the
// list and lets the user choose with the font letters, Up and Down (both wrap), Enter and Esc.
// Returns true when the chosen font is the current font; false on Esc or with no fonts (after
// a beep). A font that is already current is not read again.
bool PickFont(Library& lib, std::string_view title);

}  // namespace oxfonts
