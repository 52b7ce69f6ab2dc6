/*
 * Checks that swappedColors undoes itself, and checks the crunched-image decoder through its span
 * overload. Each decode runs into a zero-filled 80 x 25 buffer and is compared against the same
 * buffer with only the listed cells set.
 */
#include "setup/ui/cells.h"

#include <gtest/gtest.h>

#include <vector>

namespace oxsetup {
namespace {

uint16_t c(uint8_t ch, uint8_t attr) {
  return uint16_t(ch | attr << 8);
}

TEST(Cells, SwappingColorsKeepsIntensityAndBlinkAndUndoesItself) {
  // For example, 9Eh keeps its 88h bits while foreground 6 and background 1 change places, giving
  // E9h; 00h and 88h map to themselves.
  const std::pair<uint8_t, uint8_t> cases[] = {{0x17, 0x71}, {0x1F, 0x79}, {0x9E, 0xE9},
                                               {0x4F, 0x7C}, {0x00, 0x00}, {0x88, 0x88}};
  for (auto [from, to] : cases) {
    EXPECT_EQ(swappedColors(from), to) << int(from);
    EXPECT_EQ(swappedColors(to), from) << int(to);
  }
}

struct Crunched {
  const char* name;
  std::vector<uint8_t> image;
  // Expected cells: index and value; every other cell keeps the fill 0.
  std::vector<std::pair<size_t, uint16_t>> cells;
};

TEST(Cells, CrunchedScreensExpandThroughTheColorMap) {
  const Crunched cases[] = {
      {"colour, spaces, new line",
       {0x01, 0x41, 0x19, 0x02, 0x18, 0x42},
       {{0, c('A', 1)}, {1, c(' ', 1)}, {2, c(' ', 1)}, {3, c(' ', 1)}, {80, c('B', 1)}}},
      {"background keeps the foreground", {0x0E, 0x14, 0x5A}, {{0, c('Z', 0x4E)}}},
      {"repeat",
       {0x1A, 0x02, 0xC4, 0x41},
       {{0, c(0xC4, 0)}, {1, c(0xC4, 0)}, {2, c(0xC4, 0)}, {3, c('A', 0)}}},
      {"blink toggles, ignored codes",
       {0x1B, 0x1C, 0x43, 0x1B, 0x1F, 0x44},
       {{0, c('C', 0x80)}, {1, c('D', 0)}}},
      {"new line goes to the start of the next line, not below the cursor",
       {0x41, 0x41, 0x18, 0x18, 0x42},
       {{0, c('A', 0)}, {1, c('A', 0)}, {160, c('B', 0)}}},
      {"operands count towards the length", {0x19}, {}},
      {"a cut repeat draws nothing", {0x1A, 0x05}, {}},
  };
  for (const Crunched& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<uint16_t> out(kScreenCells, 0);
    decodeCrunchedScreen(k.image, out, kIdentityColorMap);
    std::vector<uint16_t> want(kScreenCells, 0);
    for (auto [i, v] : k.cells) want[i] = v;
    EXPECT_EQ(out, want);
  }
}

TEST(Cells, ColorMapRecoloursAPicture) {
  ColorMap map = kIdentityColorMap;
  map[1] = 12;   // foreground code 1 drawn light red
  map[16] = 17;  // background code 16 drawn blue
  std::vector<uint16_t> out(4, 0);
  // Code 10h maps to 17, a background of 10h; code 01h maps to 12, a foreground of Ch; together
  // they give 1Ch.
  decodeCrunchedScreen(std::vector<uint8_t>{0x10, 0x01, 0x41}, out, map);
  EXPECT_EQ(out[0], c('A', 0x1C));
}

TEST(Cells, CrunchedImageNeverWritesPastItsBuffer) {
  std::vector<uint16_t> out(kScreenCells + 8, 0xABCD);
  std::span<uint16_t> screen(out.data(), kScreenCells);
  std::vector<uint8_t> image;
  // Thirty new lines move past the 25th row, and the repeat of 0FFh+1 = 256 'x' cells then lands
  // wholly outside the span, so the eight guard cells must keep ABCDh.
  for (int i = 0; i < 30; ++i) image.push_back(0x18);
  image.insert(image.end(), {0x1A, 0xFF, 'x'});
  decodeCrunchedScreen(image, screen, kIdentityColorMap);
  for (size_t i = kScreenCells; i < out.size(); ++i) EXPECT_EQ(out[i], 0xABCD);
}

}  // namespace
}  // namespace oxsetup
