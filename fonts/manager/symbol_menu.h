// The symbol menu: a chart of all 94 characters with the chosen symbol drawn large below it.
// View only shows; Change also returns the symbol to edit and offers Del (delete symbol), Ins
// (copy symbol) and Tab (spacing).
#pragma once
#include <cstdint>
#include <string_view>

#include "fonts/library/library.h"

namespace oxfonts {

inline constexpr std::string_view kViewTitleWord = "VIEW";
inline constexpr std::string_view kChangeTitleWord = "CHANG";

// Entry point of View (change_mode false) and Change (true) on the current font, starting on
// character `start` (33 to 126). Returns the character chosen with Enter in change mode, and 0
// when the user leaves with Esc.
uint8_t SymbolMenu(Library& lib, std::string_view title_word, uint8_t start, bool change_mode);

// Asks for the blanks between typed symbols (0 to 40) on the message line; returns the new
// spacing byte (blanks plus one), or `spacing` unchanged on Esc or an empty answer.
uint8_t AskSpacing(Library& lib, uint8_t spacing);

}  // namespace oxfonts
