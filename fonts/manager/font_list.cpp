/*
 * Turns a directory position into its letter and its place in the list, and a letter back into a
 * position.
 */
#include "fonts/manager/font_list.h"

namespace oxfonts {

uint8_t FontLetter(int position) {
  return static_cast<uint8_t>(kFontLetters[position - 1]);
}

int FontPosition(uint8_t letter) {
  size_t at = kFontLetters.find(static_cast<char>(letter));
  return letter == 0 || at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int FontEntryColumn(int position) {
  return position <= kLeftColumnFonts ? kLeftListColumn : kRightListColumn;
}

int FontEntryRow(int position) {
  // Position 18 opens the right column: 5 + (18 - 17) = row 6.
  return kFirstListRow - 1 +
         (position <= kLeftColumnFonts ? position : position - kLeftColumnFonts);
}

}  // namespace oxfonts
