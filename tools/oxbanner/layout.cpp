/*
 * Decodes every symbol of a font once and lays text out with it. The PreparedFont constructor
 * fills its per-character tables and derives ascent, descent and the space gap from them.
 * advance() gives each character's column step, and LineWidth, WrapText and LayoutLines all
 * measure and place text through it. WrapText turns raw text into lines, and LayoutLines draws
 * those lines onto a Canvas. PreparedFont keeps a reference to the BannerFont, so that font must
 * outlive it.
 */
#include "tools/oxbanner/layout.h"

#include <algorithm>

namespace oxbanner {

namespace {
constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kLineFeed = 0x0A;
// The empty symbol that symbol() hands back for undefined characters; it has no rows, so drawing
// it puts nothing on the canvas.
const oxfonts::DecodedSymbol kNoSymbol{};

// Letters and digits are the characters whose widths set the space gap.
bool Measured(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
}  // namespace

int Canvas::width() const {
  size_t w = 0;
  // Rows are ragged because LayoutLines grows each row only as far as cells are written, so the
  // widest row gives the width.
  for (const auto& row : rows) w = std::max(w, row.size());
  return static_cast<int>(w);
}

// The space gap is half the average width, rounded up. For the test block font, A, g, x and W are
// all measured: widths 2+1+2+5=10 over 4 symbols gives (10+8-1)/8 = 2 columns.
PreparedFont::PreparedFont(const BannerFont& font) : font_(font) {
  int measured = 0, total = 0, any = 0, any_total = 0;
  for (int c = oxfonts::kFirstSymbol; c <= oxfonts::kLastSymbol; ++c) {
    if (!font.defined(static_cast<uint8_t>(c))) continue;
    oxfonts::DecodedSymbol& s = symbols_[c] = font.symbol(static_cast<uint8_t>(c));
    defined_[c] = true;
    ascent_ = std::max(ascent_, s.above);
    // A symbol whose rows all lie above the baseline gives 0 or less here, so descent never drops
    // below its starting 0.
    descent_ = std::max(descent_, static_cast<int>(s.rows.size()) - s.above);
    ++any;
    any_total += s.width;
    if (Measured(static_cast<uint8_t>(c))) {
      ++measured;
      total += s.width;
    }
  }
  // A font with no letters or digits averages over all its defined symbols instead. With no
  // symbols at all, space_ keeps its default of 1.
  if (measured == 0) {
    measured = any;
    total = any_total;
  }
  if (measured > 0) space_ = std::max(1, (total + 2 * measured - 1) / (2 * measured));
}

bool PreparedFont::defined(uint8_t c) const {
  return defined_[c];
}

const oxfonts::DecodedSymbol& PreparedFont::symbol(uint8_t c) const {
  return defined_[c] ? symbols_[c] : kNoSymbol;
}

int PreparedFont::advance(uint8_t c) const {
  // A space advances even when the font does not define it, so spaces always separate words.
  if (c == kSpace) return space_ + blanks();
  if (!defined_[c]) return 0;
  return symbols_[c].width + blanks();
}

// Sums advances and drops the blanks after the last symbol once. For example, "AA" in the block
// font gives 3+3-1 = 5.
int LineWidth(const PreparedFont& font, std::string_view line) {
  int width = 0;
  bool any = false;
  for (uint8_t c : line) {
    const int a = font.advance(c);
    if (a == 0) continue;
    width += a;
    any = true;
  }
  // A line with nothing the font can draw is 0 wide, not minus the blanks.
  return any ? width - font.blanks() : 0;
}

std::vector<std::string> WrapText(const PreparedFont& font, std::string_view text, int width) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    // Each line feed ends a paragraph. A trailing line feed leaves an empty last paragraph, which
    // still yields an empty line.
    const size_t end = text.find(static_cast<char>(kLineFeed), start);
    const std::string_view paragraph =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (width <= 0) {
      lines.emplace_back(paragraph);
    } else {
      std::string line;
      int line_width = 0;  // with the blanks after its last symbol
      auto put = [&](uint8_t c) {
        line += static_cast<char>(c);
        line_width += font.advance(c);
      };
      auto flush = [&] {
        while (!line.empty() && line.back() == static_cast<char>(kSpace)) line.pop_back();
        lines.push_back(line);
        line.clear();
        line_width = 0;
      };
      size_t p = 0;
      bool wrote = false;
      while (p < paragraph.size()) {
        // Runs of spaces collapse into one gap, so "A  A" wraps to "A A".
        if (paragraph[p] == static_cast<char>(kSpace)) {
          ++p;
          continue;
        }
        size_t q = paragraph.find(static_cast<char>(kSpace), p);
        if (q == std::string_view::npos) q = paragraph.size();
        const std::string_view word = paragraph.substr(p, q - p);
        const int word_width = LineWidth(font, word);
        // The word joins the line only if the space gap and the word, without its trailing blanks,
        // still fit. At width 14, "AA" (6 with blanks) plus 3 plus 5 is 14 and fits; at width 13
        // it does not.
        const int gap = line.empty() ? 0 : font.advance(kSpace);
        if (!line.empty() && line_width + gap + word_width > width) flush();
        if (!line.empty()) put(kSpace);
        for (uint8_t c : word) {
          // A word wider than the line goes on in the next line.
          const int a = font.advance(c);
          // Breaks only with something already on the line, so a single symbol wider than the
          // width still stands alone. Characters with no advance never force a break. For example,
          // "AAAAAA" at width 8: after "AAA" the line is 9 wide, and 9+3-1 = 11 > 8.
          if (a > 0 && !line.empty() && line_width + a - font.blanks() > width) flush();
          put(c);
        }
        wrote = true;
        p = q;
      }
      // A paragraph that is empty or holds only spaces still yields one empty line.
      if (!line.empty() || !wrote) flush();
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

Canvas LayoutLines(const PreparedFont& font, const std::vector<std::string>& lines,
                   std::string* missing) {
  Canvas canvas;
  const bool color = font.font().type == oxfonts::kColorFont;
  for (const std::string& line : lines) {
    const size_t top = canvas.rows.size();
    // Each text line takes the font's full height, even when its own symbols are shorter.
    canvas.rows.resize(top + static_cast<size_t>(font.height()));
    int x = 0;
    for (uint8_t c : line) {
      // Spaces are drawn even when undefined: their symbol is empty, so only x moves.
      if (c != kSpace && !font.defined(c)) {
        if (missing && missing->find(static_cast<char>(c)) == std::string::npos) *missing += c;
        continue;
      }
      const oxfonts::DecodedSymbol& s = font.symbol(c);
      // Starting at ascent minus the symbol's rows above the baseline puts its last such row on
      // the baseline. With ascent 2, 'g' (one row above) starts one row down and its descender
      // lands on the third row.
      size_t y = top + static_cast<size_t>(font.ascent() - s.above);
      for (const oxfonts::SymbolRow& row : s.rows) {
        std::vector<Cell>& out = canvas.rows[y++];
        const size_t needed = static_cast<size_t>(x) + row.cells.size();
        // Columns skipped by the resize are default cells: blank and uncoloured.
        if (out.size() < needed) out.resize(needed);
        for (size_t i = 0; i < row.cells.size(); ++i) {
          const oxfonts::SymbolCell& in = row.cells[i];
          Cell& cell = out[static_cast<size_t>(x) + i];
          // The solid space counts as ink in the font but shows as a blank.
          cell.ch = in.ch == oxfonts::kSolidSpace ? kSpace : in.ch;
          // Cells of other font types keep the default attribute and stay uncoloured.
          if (color) {
            cell.attribute = in.attribute;
            cell.colored = true;
          }
        }
      }
      x += font.advance(c);
    }
  }
  return canvas;
}

}  // namespace oxbanner
