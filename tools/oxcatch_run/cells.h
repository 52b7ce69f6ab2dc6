// A terminal's cells as PC text cells: characters in code page 437 and colours as the 16 PC
// attributes, the screen the capture writers take.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace oxcatch_run {

// Stands for every character code page 437 has no glyph for.
inline constexpr uint8_t kReplacement = '?';

struct Rgb {
  uint8_t r, g, b;
};

// A PC colour number 0-15 (blue 1, green 2, red 4, intensity 8).
uint8_t pcColourOfAnsi(uint8_t ansi_index);  // the terminal's 16 colours, red 1, green 2
// By squared distance in RGB (the sum of the three channels' squared differences) to the VGA
// palette.
uint8_t nearestPcColour(Rgb rgb);
// The VGA palette's colour of a PC colour number.
Rgb pcRgb(uint8_t pc_colour);
// Colours 16-255 of a 256-colour terminal as xterm draws them: a 6x6x6 cube with the steps
// 0, 95, 135, 175, 215, 255, then 24 greys from 8 to 238.
Rgb xtermRgb(uint8_t index);

// A colour as the command asked for it.
struct Colour {
  enum class Kind : uint8_t { kDefault, kIndexed, kDirect };
  Kind kind = Kind::kDefault;
  uint8_t index = 0;  // kIndexed: 0-255
  Rgb rgb{};          // kDirect
};
// The PC colour of a colour: the 16 through pcColourOfAnsi, the others the nearest by
// nearestPcColour; the default is `fallback`.
uint8_t pcColour(const Colour& colour, uint8_t fallback);

uint8_t pcCharacter(char32_t c);
// A letter and a combining accent as one character (é for e and U+0301), for the accented
// letters code page 437 has; the letter alone for any other pair.
char32_t composed(char32_t letter, char32_t accent);

struct TerminalCell {
  char32_t character = ' ';  // 0 for a cell never written
  uint8_t foreground = 7;    // PC colour numbers
  uint8_t background = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool concealed = false;  // drawn as a blank in its colours
};

// The cell word of the capture writers: character in the low byte, attribute in the high one.
// Bold makes the foreground bright, as DOS art draws it; a bright background keeps its colour
// without the intensity, which a PC text screen shows as blink.
uint16_t pcCell(const TerminalCell& cell);

// A captured screen: cells row after row.
struct Screen {
  int columns = 0;
  int rows = 0;
  std::vector<uint16_t> cells;
};

}  // namespace oxcatch_run
