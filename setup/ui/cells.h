// Cell-level painting of the 80 x 25 text screen: frames, highlight bars, copies and the
// crunched screen images the configuration screens are stored as.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/core/memory.h"

namespace oxsetup {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCells = kScreenColumns * kScreenRows;
inline constexpr uint16_t kRowBytes = kScreenColumns * 2;

// The cell address of a 1-based screen column and row.
pc::FarPtr cellAddress(pc::FarPtr screen, int column, int row);

// Box-drawing characters of the frames.
namespace frame {
inline constexpr uint8_t kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9,
                         kHorizontal = 0xC4, kVertical = 0xB3;
}  // namespace frame

// A single-line box w cells wide inside and h rows high inside, its top-left corner at `corner`.
void drawFrame(pc::Memory& memory, pc::FarPtr corner, uint8_t attribute, int width, int height);

// Foreground and background exchanged, intensity and blink kept: its own inverse.
constexpr uint8_t swappedColors(uint8_t a) {
  return static_cast<uint8_t>((a & 0x88) | ((a & 0x07) << 4) | ((a & 0x70) >> 4));
}
void swapCellColors(pc::Memory& memory, pc::FarPtr first, int count);

// Copies `count` bytes, stepping the source and the destination by their own strides (a text
// into the character bytes of a run of cells uses a destination step of 2).
void copyStrided(pc::Memory& memory, const uint8_t* source, pc::FarPtr destination, int count,
                 int source_step, int destination_step);
void copyToScreen(pc::Memory& memory, const uint8_t* source, pc::FarPtr destination, int bytes);

// Crunched screen images. The colour map translates colour codes 00h-17h: a mapped value
// below 16 is a foreground, 16 to 23 a background.
inline constexpr size_t kColorMapBytes = 24;
using ColorMap = std::array<uint8_t, kColorMapBytes>;
extern const ColorMap kIdentityColorMap;
// Expands the image into `cells` (80 cells a row); cells past the end of the buffer are not
// written.
void decodeCrunchedScreen(std::span<const uint8_t> source, std::span<uint16_t> cells,
                          const ColorMap& map);
// The same, straight into the screen's cells.
void decodeCrunchedScreen(pc::Memory& memory, std::span<const uint8_t> source, pc::FarPtr screen,
                          const ColorMap& map);

}  // namespace oxsetup
