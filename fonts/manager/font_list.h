// Where the main screen's font list puts each directory position, and the letter that names it.
#pragma once
#include <cstdint>
#include <string_view>

namespace oxfonts {

// One letter per directory position: A-R, U-Z, 0-9 (S and T are not used).
inline constexpr std::string_view kFontLetters = "ABCDEFGHIJKLMNOPQRUVWXYZ0123456789";
inline constexpr int kLeftColumnFonts = 17;
inline constexpr int kLeftListColumn = 4;
inline constexpr int kRightListColumn = 40;
inline constexpr int kFirstListRow = 6;

uint8_t FontLetter(int position);   // position 1 to 34
int FontPosition(uint8_t letter);   // 0 when the letter names no position
int FontEntryColumn(int position);  // column of the list entry's letter
int FontEntryRow(int position);

}  // namespace oxfonts
