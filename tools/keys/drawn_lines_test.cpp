#include "tools/keys/drawn_lines.h"

#include <gtest/gtest.h>

#include <functional>

namespace keys {
namespace {

// A window of 100 x 30 cells of 8 x 16 pixels, the way the terminals test starts them.
constexpr int kColumns = 100, kRows = 30, kCellWidth = 8, kCellHeight = 16;
constexpr uint32_t kBlue = 0x0000AA, kGrey = 0xAAAAAA, kWhite = 0xFFFFFF;

struct Screen {
  Picture picture;
  Screen() {
    picture.width = kColumns * kCellWidth;
    picture.height = kRows * kCellHeight;
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, kBlue);
  }
  void dot(int x, int y, uint32_t c = kGrey) {
    picture.pixels[static_cast<size_t>(y) * picture.width + x] = c;
  }
  // Each cell from `column` on of one row drawn as `pixels` of a row of its own, `count` cells.
  void acrossCells(int column, int row, int count, int y_in_cell, int from, int to) {
    for (int c = column; c < column + count; ++c)
      for (int x = from; x < to; ++x) dot(c * kCellWidth + x, row * kCellHeight + y_in_cell);
  }
  void downCells(int column, int row, int count, int x_in_cell, int from, int to) {
    for (int r = row; r < row + count; ++r)
      for (int y = from; y < to; ++y) dot(column * kCellWidth + x_in_cell, r * kCellHeight + y);
  }
  // A row of letters: strokes no longer than a letter, across the whole row.
  void letters(int row) {
    for (int y = 4; y < 12; y += 3) acrossCells(0, row, 60, y, 1, 6);
    for (int c = 0; c < 60; ++c) downCells(c, row, 1, 1, 3, 13);
  }
};

// OXSETUP's box of 33 x 14 cells, its corners' strokes from the middle of their cells.
void box(Screen& s, int column, int row, bool sides_as_letters = false) {
  constexpr int kWidth = 33, kHeight = 14, kMidX = kCellWidth / 2, kMidY = kCellHeight / 2;
  for (int r : {row, row + kHeight - 1}) {
    s.acrossCells(column, r, 1, kMidY, kMidX, kCellWidth);
    s.acrossCells(column + 1, r, kWidth - 2, kMidY, 0, kCellWidth);
    s.acrossCells(column + kWidth - 1, r, 1, kMidY, 0, kMidX + 1);
  }
  for (int c : {column, column + kWidth - 1}) {
    if (sides_as_letters) {
      // `x`: two strokes a third of the cell high, crossing.
      s.downCells(c, row + 1, kHeight - 2, kMidX, 6, 11);
    } else {
      s.downCells(c, row, 1, kMidX, kMidY, kCellHeight);
      s.downCells(c, row + 1, kHeight - 2, kMidX, 0, kCellHeight);
      s.downCells(c, row + kHeight - 1, 1, kMidX, 0, kMidY + 1);
    }
  }
}

TEST(DrawnLines, TellLinesFromTheirLettersAndFromShortRuns) {
  const Wanted rule{kColumns, kRows, 78, 0};
  const Wanted setup_box{kColumns, kRows, 32, 13};
  const struct {
    const char* what;
    std::function<void(Screen&)> draw;
    Wanted wanted;
    bool drawn;
  } cases[] = {
      {"OXFONTS' rule under its title",
       [](Screen& s) {
         s.letters(0);
         s.acrossCells(0, 2, 78, 8, 0, kCellWidth);
         s.letters(3);
       },
       rule, true},
      {"a rule of a font whose line glyph stops a pixel short of its cell",
       [](Screen& s) { s.acrossCells(0, 2, 78, 8, 0, kCellWidth - 1); }, rule, true},
      {"a rule two pixels thick",
       [](Screen& s) {
         s.acrossCells(0, 2, 78, 8, 0, kCellWidth);
         s.acrossCells(0, 2, 78, 9, 0, kCellWidth);
       },
       rule, true},
      {"the line-drawing set's letters (qqqq)",
       [](Screen& s) {
         s.acrossCells(0, 2, 78, 6, 1, 6);
         s.letters(2);
       },
       rule, false},
      {"a rule of one cell, the repeat ignored",
       [](Screen& s) { s.acrossCells(0, 2, 1, 8, 0, kCellWidth); }, rule, false},
      {"OXSETUP's box", [](Screen& s) { box(s, 10, 4); }, setup_box, true},
      {"a box with letters for its sides", [](Screen& s) { box(s, 10, 4, true); }, setup_box,
       false},
      {"a box top one cell wide", [](Screen& s) { s.acrossCells(10, 4, 1, 8, 0, kCellWidth); },
       setup_box, false},
  };
  for (const auto& c : cases) {
    Screen s;
    c.draw(s);
    const std::string missing = linesMissing(s.picture, c.wanted);
    EXPECT_EQ(missing.empty(), c.drawn) << c.what << ": " << missing;
  }
}

TEST(DrawnLines, ReadsXwdScreenshots) {
  // A 2 x 1 ZPixmap of 32 bits a pixel, least significant byte first, as Xvfb's are.
  std::string file(25 * 4, '\0');
  auto put = [&file](int field, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[field * 4 + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  const std::string name = "w";
  put(0, 25 * 4 + name.size() + 1);  // header size, the window name included
  put(1, 7);
  put(2, 2);
  put(4, 2);
  put(5, 1);
  put(7, 0);
  put(11, 32);
  put(12, 8);
  put(19, 1);  // one colour entry
  file += name + '\0' + std::string(12, '\x7f');
  file += std::string("\x11\x22\x33\xff\x44\x55\x66\x00", 8);
  const auto p = readXwd(file);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 2);
  EXPECT_EQ(p->height, 1);
  EXPECT_EQ(p->at(0, 0), 0x332211u);
  EXPECT_EQ(p->at(1, 0), 0x665544u);
  EXPECT_FALSE(readXwd(file.substr(0, file.size() - 1))) << "cut short";
}

}  // namespace
}  // namespace keys
