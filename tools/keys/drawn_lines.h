// Whether a screenshot shows lines drawn as lines: a rule or a box's edges as long unbroken
// strokes, not as the letters of a line-drawing set the terminal ignored (`lqqqk`), a run of
// one cell (a repeat the terminal lacks) or missing-glyph boxes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace keys {

// A screenshot as colours, row by row (0xRRGGBB or any other fixed packing: only equality
// counts).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads a file written by xwd (a ZPixmap of 8 to 32 bits a pixel); nothing when it is not one.
std::optional<Picture> readXwd(const std::string& bytes);

// The longest stroke found, in pixels.
struct Stroke {
  int x = 0, y = 0;  // where it starts (its left or top end)
  int length = 0;
};

// The longest horizontal stroke: pixels unlike those a few rows above and below them (a line
// a few pixels thick on any background), joined across gaps of a pixel.
Stroke longestHorizontal(const Picture& p);

// Every horizontal stroke at least `length` long, top to bottom.
std::vector<Stroke> horizontalStrokes(const Picture& p, int length);

// The longest vertical stroke passing within a few pixels of (x, y).
Stroke verticalThrough(const Picture& p, int x, int y);

// The window a picture shows holds `columns` x `rows` cells. A rule `cells` long, or with
// `box_rows` > 0 a box: a top or bottom edge `cells` wide with a side `box_rows` high from its
// left end (from corner to corner, so a box of 33 columns and 14 rows is 32 by 13).
struct Wanted {
  int columns = 0, rows = 0;
  int cells = 0;
  int box_rows = 0;
};

// Empty when the picture shows what is wanted, else what it shows instead.
std::string linesMissing(const Picture& p, const Wanted& wanted);

}  // namespace keys
