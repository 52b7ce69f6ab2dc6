/*
 * Paints the 80 x 25 text screen's cells in emulated memory, where each cell is a character byte
 * followed by an attribute byte and is handled as one 16-bit value with the character in the low
 * byte. Frames, colour swaps and copies write at offsets from a screen pointer, two bytes per cell
 * and kRowBytes per row. The crunched-image decoder expands a byte stream into a cell array. Its
 * memory overload first reads the screen's current cells, so any cell the image never reaches
 * keeps what was already shown.
 */
#include "setup/ui/cells.h"

#include <vector>

namespace oxsetup {
namespace {

// Bytes of a crunched image.
namespace crunch {
// Bytes from 00h up to this value are colour codes looked up in the map; 1Ch to 1Fh match no
// branch in the decoder and are skipped.
constexpr uint8_t kLastColor = 0x17;
constexpr uint8_t kNewLine = 0x18;
constexpr uint8_t kSpaces = 0x19;
constexpr uint8_t kRepeat = 0x1A;
constexpr uint8_t kBlink = 0x1B;
constexpr uint8_t kFirstCharacter = 0x20;
}  // namespace crunch
constexpr uint8_t kForegroundColors = 16;
constexpr uint8_t kBlinkBit = 0x80;

uint16_t cell(uint8_t ch, uint8_t attribute) {
  // Character in the low byte and attribute in the high byte, so write16 puts the character at the
  // even address and the attribute after it.
  return static_cast<uint16_t>(ch | (attribute << 8));
}

}  // namespace

const ColorMap kIdentityColorMap = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                    12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};

pc::FarPtr cellAddress(pc::FarPtr screen, int column, int row) {
  // For example, column 1 row 2 gives offset ((2-1)*80 + 0)*2 = 160 bytes, the start of the second
  // row.
  return screen + static_cast<uint16_t>(((row - 1) * kScreenColumns + (column - 1)) * 2);
}

// The box is width+2 cells wide and height+2 rows tall, because the corners and sides lie outside
// the inner size.
void drawFrame(pc::Memory& memory, pc::FarPtr corner, uint8_t attribute, int width, int height) {
  auto row = [&](pc::FarPtr at, uint8_t left, uint8_t middle, uint8_t right) {
    memory.write16(at, cell(left, attribute));
    for (int i = 1; i <= width; ++i) {
      memory.write16(at + static_cast<uint16_t>(i * 2), cell(middle, attribute));
    }
    memory.write16(at + static_cast<uint16_t>((width + 1) * 2), cell(right, attribute));
  };
  pc::FarPtr at = corner;
  row(at, frame::kTopLeft, frame::kHorizontal, frame::kTopRight);
  for (int r = 0; r < height; ++r) {
    at = at + kRowBytes;
    row(at, frame::kVertical, ' ', frame::kVertical);
  }
  // `at` is on the last side row (or still on the corner when height is 0), so the bottom edge
  // goes one row below it.
  row(at + kRowBytes, frame::kBottomLeft, frame::kHorizontal, frame::kBottomRight);
}

void swapCellColors(pc::Memory& memory, pc::FarPtr first, int count) {
  for (int i = 0; i < count; ++i) {
    const pc::FarPtr attr = first + static_cast<uint16_t>(i * 2 + 1);
    // The attribute is the odd byte of each cell.
    memory.write8(attr, swappedColors(memory.read8(attr)));
  }
}

void copyStrided(pc::Memory& memory, const uint8_t* source, pc::FarPtr destination, int count,
                 int source_step, int destination_step) {
  for (int i = 0; i < count; ++i) {
    memory.write8(destination + static_cast<uint16_t>(i * destination_step),
                  source[static_cast<ptrdiff_t>(i) * source_step]);
  }
}

void copyToScreen(pc::Memory& memory, const uint8_t* source, pc::FarPtr destination, int bytes) {
  // A zero or negative count writes nothing, rather than forming a span from a negative size.
  if (bytes < 1) return;
  memory.write(destination, std::span<const uint8_t>(source, static_cast<size_t>(bytes)));
}

void decodeCrunchedScreen(std::span<const uint8_t> source, std::span<uint16_t> cells,
                          const ColorMap& map) {
  uint8_t attribute = 0;
  size_t line = 0, at = 0;
  auto put = [&](uint8_t ch) {
    // A cell past the buffer is dropped but `at` still advances, so the rest of the stream is
    // consumed without writing out of bounds.
    if (at < cells.size()) cells[at] = cell(ch, attribute);
    ++at;
  };
  for (size_t i = 0; i < source.size(); ++i) {
    const uint8_t b = source[i];
    if (b >= crunch::kFirstCharacter) {
      put(b);
    } else if (b <= crunch::kLastColor) {
      const uint8_t m = map[b];
      if (m < kForegroundColors) {
        // A foreground replaces only the low nibble, so the background and blink stay as they
        // were.
        attribute = static_cast<uint8_t>((attribute & 0xF0) | m);
      } else {
        // Mapped values 16 to 23 become 00h to 70h in bits 4-6, and the 8Fh mask keeps blink and
        // foreground; for example, 20 gives a background of 40h.
        attribute = static_cast<uint8_t>((attribute & 0x8F) | ((m * 16) & 0xFF));
      }
    } else if (b == crunch::kNewLine) {
      line += kScreenColumns;
      // A new line moves to the start of the next row, counted from the previous line start rather
      // than from the cursor.
      at = line;
    } else if (b == crunch::kSpaces) {
      // The operand n draws n+1 spaces, so 19h 02h gives three spaces; a missing operand ends
      // decoding.
      if (++i >= source.size()) break;
      for (int n = 0; n <= source[i]; ++n) put(' ');
    } else if (b == crunch::kRepeat) {
      // A repeat needs both its count and its character; a stream cut short stops here and draws
      // nothing.
      if (i + 2 >= source.size()) break;
      const uint8_t count = source[i + 1], ch = source[i + 2];
      i += 2;
      for (int n = 0; n <= count; ++n) put(ch);
    } else if (b == crunch::kBlink) {
      attribute ^= kBlinkBit;
    }
  }
}

void decodeCrunchedScreen(pc::Memory& memory, std::span<const uint8_t> source, pc::FarPtr screen,
                          const ColorMap& map) {
  std::vector<uint16_t> cells(kScreenCells);
  for (int i = 0; i < kScreenCells; ++i) {
    cells[i] = memory.read16(screen + static_cast<uint16_t>(i * 2));
  }
  decodeCrunchedScreen(source, cells, map);
  for (int i = 0; i < kScreenCells; ++i) {
    memory.write16(screen + static_cast<uint16_t>(i * 2), cells[i]);
  }
}

}  // namespace oxsetup
