#include "tools/oxcatch_run/cells.h"

#include <array>
#include <utility>

#include "platform/core/cp437.h"

namespace oxcatch_run {
namespace {

constexpr uint8_t kIntensity = 0x08;
constexpr uint8_t kColourBits = 0x07;
constexpr uint8_t kBlink = 0x80;
constexpr int kBackgroundShift = 4;

// The standard VGA text palette, by PC colour number.
constexpr std::array<Rgb, 16> kPalette = {{{0x00, 0x00, 0x00},
                                           {0x00, 0x00, 0xAA},
                                           {0x00, 0xAA, 0x00},
                                           {0x00, 0xAA, 0xAA},
                                           {0xAA, 0x00, 0x00},
                                           {0xAA, 0x00, 0xAA},
                                           {0xAA, 0x55, 0x00},
                                           {0xAA, 0xAA, 0xAA},
                                           {0x55, 0x55, 0x55},
                                           {0x55, 0x55, 0xFF},
                                           {0x55, 0xFF, 0x55},
                                           {0x55, 0xFF, 0xFF},
                                           {0xFF, 0x55, 0x55},
                                           {0xFF, 0x55, 0xFF},
                                           {0xFF, 0xFF, 0x55},
                                           {0xFF, 0xFF, 0xFF}}};

}  // namespace

uint8_t pcColourOfAnsi(uint8_t ansi_index) {
  // Terminal colour bits are red 1, green 2, blue 4; the PC's blue 1, green 2, red 4.
  const uint8_t low = ansi_index & kColourBits;
  const uint8_t swapped = static_cast<uint8_t>(((low & 1) << 2) | (low & 2) | ((low & 4) >> 2));
  return static_cast<uint8_t>(swapped | (ansi_index & kIntensity));
}

uint8_t nearestPcColour(Rgb rgb) {
  uint8_t best = 0;
  int best_distance = -1;
  for (size_t i = 0; i < kPalette.size(); ++i) {
    const int dr = rgb.r - kPalette[i].r;
    const int dg = rgb.g - kPalette[i].g;
    const int db = rgb.b - kPalette[i].b;
    const int distance = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || distance < best_distance) {
      best = static_cast<uint8_t>(i);
      best_distance = distance;
    }
  }
  return best;
}

uint8_t pcCharacter(char32_t c) {
  if (c == 0) return ' ';
  // The glyphs of 00h-1Fh and 7Fh stand for themselves; control characters never reach a cell.
  if (c < 0x20 || c == 0x7F) return kReplacement;
  return pc::cp437::fromUnicode(c).value_or(kReplacement);
}

uint16_t pcCell(const TerminalCell& cell) {
  uint8_t fg = cell.foreground;
  uint8_t bg = cell.background;
  // Bold brightens the text colour before reverse video swaps it, as xterm draws it.
  if (cell.bold) fg |= kIntensity;
  if (cell.reverse) std::swap(fg, bg);
  uint8_t attribute = static_cast<uint8_t>((fg & 0x0F) | ((bg & kColourBits) << kBackgroundShift));
  if (cell.blink) attribute |= kBlink;
  return static_cast<uint16_t>(pcCharacter(cell.character) | (attribute << 8));
}

}  // namespace oxcatch_run
