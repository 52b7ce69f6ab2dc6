#include "tools/keys/drawn_lines.h"

#include <algorithm>

namespace keys {
namespace {

// A line pixel differs from the pixels this far to both sides of the line: lines up to five
// pixels thick count, a letter's strokes never join into a long run.
constexpr int kAside = 3;
// Gaps this wide inside a stroke are bridged (a font's line glyph a pixel short of its cell).
constexpr int kGap = 1;
// Corners and edges meet within this many pixels.
constexpr int kReach = 3;
// A stroke counts when it is at least this part of the wanted length: the cell size is judged
// from the window, whose padding and scroll bar make it a little larger than it is.
constexpr double kShare = 0.9;

constexpr int kXwdHeaderWords = 25;
constexpr uint32_t kXwdVersion = 7;
constexpr uint32_t kZPixmap = 2;
constexpr int kXwdColourBytes = 12;
enum XwdField {
  kHeaderSize = 0,
  kFileVersion = 1,
  kPixmapFormat = 2,
  kWidth = 4,
  kHeight = 5,
  kByteOrder = 7,
  kBitsPerPixel = 11,
  kBytesPerLine = 12,
  kColourCount = 19,
};

uint32_t bigEndian32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}

bool horizontalLinePixel(const Picture& p, int x, int y) {
  if (y < kAside || y + kAside >= p.height) return false;
  const uint32_t c = p.at(x, y);
  return c != p.at(x, y - kAside) && c != p.at(x, y + kAside);
}

bool verticalLinePixel(const Picture& p, int x, int y) {
  if (x < kAside || x + kAside >= p.width) return false;
  const uint32_t c = p.at(x, y);
  return c != p.at(x - kAside, y) && c != p.at(x + kAside, y);
}

// Runs of line pixels along one row or column, `count` long, bridging gaps of kGap.
template <typename IsLine>
std::vector<std::pair<int, int>> runs(int count, IsLine is_line) {
  std::vector<std::pair<int, int>> found;  // start, length
  int start = -1, last = -1;
  for (int i = 0; i <= count; ++i) {
    const bool line = i < count && is_line(i);
    if (line) {
      if (start < 0 || i - last - 1 > kGap) {
        if (start >= 0) found.emplace_back(start, last - start + 1);
        start = i;
      }
      last = i;
    }
  }
  if (start >= 0) found.emplace_back(start, last - start + 1);
  return found;
}

}  // namespace

std::optional<Picture> readXwd(const std::string& bytes) {
  if (bytes.size() < kXwdHeaderWords * 4) return std::nullopt;
  auto field = [&](XwdField f) { return bigEndian32(bytes, f * 4); };
  if (field(kFileVersion) != kXwdVersion || field(kPixmapFormat) != kZPixmap) return std::nullopt;
  const uint32_t bits = field(kBitsPerPixel);
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  Picture p;
  p.width = static_cast<int>(field(kWidth));
  p.height = static_cast<int>(field(kHeight));
  const size_t line = field(kBytesPerLine);
  const size_t start = field(kHeaderSize) + size_t{field(kColourCount)} * kXwdColourBytes;
  const size_t pixel_bytes = bits / 8;
  if (line < p.width * pixel_bytes || bytes.size() < start + line * p.height) return std::nullopt;
  const bool little = field(kByteOrder) == 0;
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const size_t at = start + y * line + x * pixel_bytes;
      uint32_t v = 0;
      for (size_t i = 0; i < pixel_bytes; ++i) {
        const uint8_t b = static_cast<uint8_t>(bytes[at + (little ? pixel_bytes - 1 - i : i)]);
        v = (v << 8) | b;
      }
      // 32-bit pixels of a 24-bit screen: the top byte is not a colour.
      p.pixels[static_cast<size_t>(y) * p.width + x] = bits == 32 ? v & 0xFFFFFF : v;
    }
  }
  return p;
}

std::vector<Stroke> horizontalStrokes(const Picture& p, int length) {
  std::vector<Stroke> found;
  for (int y = 0; y < p.height; ++y) {
    for (const auto& [x, n] : runs(p.width, [&](int x) { return horizontalLinePixel(p, x, y); }))
      if (n >= length) found.push_back({x, y, n});
  }
  return found;
}

Stroke longestHorizontal(const Picture& p) {
  Stroke best;
  for (const Stroke& s : horizontalStrokes(p, 1)) {
    if (s.length > best.length) best = s;
  }
  return best;
}

Stroke verticalThrough(const Picture& p, int x, int y) {
  Stroke best;
  for (int cx = std::max(0, x - kReach); cx <= std::min(p.width - 1, x + kReach); ++cx) {
    for (const auto& [top, n] :
         runs(p.height, [&](int cy) { return verticalLinePixel(p, cx, cy); })) {
      const bool passes = top <= y + kReach && top + n - 1 >= y - kReach;
      if (passes && n > best.length) best = {cx, top, n};
    }
  }
  return best;
}

std::string linesMissing(const Picture& p, const Wanted& wanted) {
  const double cell_width = static_cast<double>(p.width) / wanted.columns;
  const double cell_height = static_cast<double>(p.height) / wanted.rows;
  const int across = static_cast<int>(wanted.cells * cell_width * kShare);
  const Stroke longest = longestHorizontal(p);
  const std::string found = "the longest horizontal line is " + std::to_string(longest.length) +
                            " pixels, " + std::to_string(across) + " wanted";
  if (longest.length < across) return found;
  if (wanted.box_rows == 0) return "";
  const int down = static_cast<int>(wanted.box_rows * cell_height * kShare);
  int side = 0;
  for (const Stroke& edge : horizontalStrokes(p, across))
    side = std::max(side, verticalThrough(p, edge.x, edge.y).length);
  if (side >= down) return "";
  return "the box's side is " + std::to_string(side) + " pixels, " + std::to_string(down) +
         " wanted";
}

}  // namespace keys
