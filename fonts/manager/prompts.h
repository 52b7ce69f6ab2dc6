// The main screen's shared input and layout operations: the one-line input and the prompts
// built on it, the title with its rule, and clearing a band of rows.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "fonts/library/library.h"

namespace oxfonts {

// Edits `text` at the cursor until Enter or Esc (Esc empties it); returns the key that ended.
uint8_t EditLine(Library& lib, std::string& text, bool upper_case, size_t max_length);
// The file name typed on row 25 after the prompt, normalised; empty on Esc or no input.
std::string AskFileName(Library& lib, std::string_view prompt);
// A font name of at most 12 characters, or empty.
std::string AskFontName(Library& lib);
// True when the name names something, also something that cannot be opened for reading.
bool FileExists(Library& lib, std::string_view name);
// The title on row 1 (with `~` toggles) and a light cyan rule; the cursor ends on row 3.
void ShowTitle(Library& lib, std::string_view text);
// Clears rows top to bottom in yellow and leaves the window as the whole screen.
void ClearRows(Library& lib, int top, int bottom);

}  // namespace oxfonts
