// The main screen: the font list in two columns and the one-key commands, until Quit.
#pragma once
#include <string_view>

#include "fonts/library/library.h"
#include "fonts/manager/font_list.h"

namespace oxfonts {

void FontManager(Library& lib);

}  // namespace oxfonts
