/*
 * Turns terminal cells into PC text-mode cell words: characters go to code page 437, colours to
 * the 16 VGA colours, and bold, blink and reverse into the attribute byte. Indexed colours below
 * 16 map by swapping the red and blue bits. Higher indexes take xterm's 256-colour RGB, and direct
 * colours their own RGB; both then go to the nearest VGA palette entry. composed joins a letter
 * and a combining accent into the precomposed character, so that pcCharacter can find it in the
 * code page.
 */
#include "tools/oxcatch_run/cells.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/core/cp437.h"

namespace oxcatch_run {
namespace {

// Attribute layout: bits 0-3 foreground (bit 3 intensity), bits 4-6 background, bit 7 blink.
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

// In the 256-colour layout, indexes 16-231 are the cube and 232-255 are 24 greys.
constexpr int kCubeFirst = 16;
constexpr int kCubeSide = 6;
constexpr int kGreyFirst = 232;
constexpr uint8_t kCubeSteps[kCubeSide] = {0, 95, 135, 175, 215, 255};
constexpr int kGreyStart = 8;
constexpr int kGreyStep = 10;

// The accented letters of code page 437 as letter, combining accent and the letter with it.
struct Composition {
  char32_t letter, accent, composed;
};
constexpr char32_t kGrave = 0x300, kAcute = 0x301, kCircumflex = 0x302, kTilde = 0x303,
                   kDiaeresis = 0x308, kRing = 0x30A, kCedilla = 0x327;
// Searched linearly by composed(); the first pair that matches wins.
constexpr Composition kCompositions[] = {
    {U'C', kCedilla, U'Ç'},    {U'c', kCedilla, U'ç'},    {U'u', kDiaeresis, U'ü'},
    {U'U', kDiaeresis, U'Ü'},  {U'e', kAcute, U'é'},      {U'E', kAcute, U'É'},
    {U'a', kCircumflex, U'â'}, {U'a', kDiaeresis, U'ä'},  {U'A', kDiaeresis, U'Ä'},
    {U'a', kGrave, U'à'},      {U'a', kRing, U'å'},       {U'A', kRing, U'Å'},
    {U'e', kCircumflex, U'ê'}, {U'e', kDiaeresis, U'ë'},  {U'e', kGrave, U'è'},
    {U'i', kDiaeresis, U'ï'},  {U'i', kCircumflex, U'î'}, {U'i', kGrave, U'ì'},
    {U'o', kCircumflex, U'ô'}, {U'o', kDiaeresis, U'ö'},  {U'O', kDiaeresis, U'Ö'},
    {U'o', kGrave, U'ò'},      {U'u', kCircumflex, U'û'}, {U'u', kGrave, U'ù'},
    {U'y', kDiaeresis, U'ÿ'},  {U'a', kAcute, U'á'},      {U'i', kAcute, U'í'},
    {U'o', kAcute, U'ó'},      {U'u', kAcute, U'ú'},      {U'n', kTilde, U'ñ'},
    {U'N', kTilde, U'Ñ'},
};

}  // namespace

// Greys: 232 gives 8 and 255 gives 8 + 10*23 = 238. Cube: 196 gives cube 180, so 180/36 = 5 (255),
// 180/6%6 = 0 and 180%6 = 0, which is pure red. Indexes below 16 clamp to cube 0, black.
Rgb xtermRgb(uint8_t index) {
  if (index >= kGreyFirst) {
    const auto level = static_cast<uint8_t>(kGreyStart + kGreyStep * (index - kGreyFirst));
    return {level, level, level};
  }
  const int cube = std::max(index, uint8_t{kCubeFirst}) - kCubeFirst;
  return {kCubeSteps[cube / (kCubeSide * kCubeSide)], kCubeSteps[cube / kCubeSide % kCubeSide],
          kCubeSteps[cube % kCubeSide]};
}

uint8_t pcColour(const Colour& colour, uint8_t fallback) {
  switch (colour.kind) {
    case Colour::Kind::kDefault:
      return fallback;
    case Colour::Kind::kIndexed:
      // Indexes 0-15 are the terminal's own colours and map by bit order; from 16 the RGB is
      // needed.
      return colour.index < kCubeFirst ? pcColourOfAnsi(colour.index)
                                       : nearestPcColour(xtermRgb(colour.index));
    case Colour::Kind::kDirect:
      return nearestPcColour(colour.rgb);
  }
  return fallback;
}

char32_t composed(char32_t letter, char32_t accent) {
  for (const Composition& c : kCompositions) {
    if (c.letter == letter && c.accent == accent) return c.composed;
  }
  return letter;
}

uint8_t pcColourOfAnsi(uint8_t ansi_index) {
  // Terminal colour bits are red 1, green 2, blue 4; the PC's blue 1, green 2, red 4.
  const uint8_t low = ansi_index & kColourBits;
  // Example: ANSI 3 (yellow, low 011) swaps to 110 = 6; bright yellow 11 adds 8 for 14.
  const uint8_t swapped = static_cast<uint8_t>(((low & 1) << 2) | (low & 2) | ((low & 4) >> 2));
  return static_cast<uint8_t>(swapped | (ansi_index & kIntensity));
}

Rgb pcRgb(uint8_t pc_colour) {
  return kPalette[pc_colour & 0x0F];
}

// Only a strictly smaller distance replaces the best, so a tie keeps the lower colour number.
// Example: (100,100,100) is 675 from 8 (85,85,85) and far more from 7, so the result is 8.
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
  // 0 marks a cell never written, shown as a blank.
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
  // Masking the background with 7 drops its intensity, so a bright background cannot set bit 7.
  // Example: fg 7, bg 12 gives 0x47. Bold fg 6 gives 14, so on bg 1 the result is 0x1E.
  uint8_t attribute = static_cast<uint8_t>((fg & 0x0F) | ((bg & kColourBits) << kBackgroundShift));
  if (cell.blink) attribute |= kBlink;
  // A concealed cell keeps its colours but shows no character.
  const uint8_t character = cell.concealed ? ' ' : pcCharacter(cell.character);
  // Example: 'A' (0x41) with attribute 0x07 gives 0x0741.
  return static_cast<uint16_t>(character | (attribute << 8));
}

}  // namespace oxcatch_run
