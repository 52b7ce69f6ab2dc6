#include "tools/oxbanner/figlet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <set>

#include "platform/core/cp437.h"
#include "tools/oxbanner/figlet_layout.h"

namespace oxbanner {

namespace {

constexpr char32_t kBlank = U' ';
constexpr uint8_t kCellBlank = 0x20;
constexpr std::string_view kFigletSignature = "flf2a";
constexpr std::string_view kToiletSignature = "tlf2a";
constexpr int kFullWidthLayout = -1;
constexpr size_t kGermanLetters = 7;
// What a FIGlet font's rows hold for a character that no ASCII character resembles.
constexpr char kNoAsciiShape = '*';
constexpr int kMaxSpacing = oxfonts::kMaxSpacing - 1;  // blank columns
constexpr int kNoInk = -1;

std::string CharName(char32_t c) {
  if (c >= 0x21 && c <= 0x7E) return std::string("'") + static_cast<char>(c) + "'";
  return c == U' ' ? "space" : "U+" + std::to_string(static_cast<uint32_t>(c));
}

// One character of the FIGlet font as cells of code page 437, and where its ink lies. Ink is
// what figlet shows: neither a blank nor a hard blank (which figlet shows as a blank).
struct Drawn {
  std::vector<std::vector<uint8_t>> rows;  // all as wide as the character
  int width = 0;
  std::vector<int> first_ink, last_ink;        // per row, kNoInk for a row without ink
  std::vector<int> lead_blanks, trail_blanks;  // blanks at a row's ends, up to a hard blank
  int left = 0, right = kNoInk;  // the columns from the first to the last ink of any row
  bool inked() const { return right != kNoInk; }
};

// The blank columns between two symbols cut to their ink that put them as close as figlet's
// kerning puts the two characters. Kerning moves the right character in by the blanks of the
// row with the fewest, hard blanks counting as drawn; the closest the two come is then
// measured in the rows where both have ink (none when no row has), once in figlet's line and
// once between the cut symbols side by side. Negative when kerning brings them closer.
std::optional<int> KernedSpacing(const Drawn& left, const Drawn& right) {
  int moved = right.width;
  for (size_t r = 0; r < left.rows.size(); ++r) {
    moved = std::min(moved, left.trail_blanks[r] + right.lead_blanks[r]);
  }
  std::optional<int> kerned, cut;
  for (size_t r = 0; r < left.rows.size(); ++r) {
    if (left.last_ink[r] == kNoInk || right.first_ink[r] == kNoInk) continue;
    const int in_line = left.width - 1 - left.last_ink[r] + right.first_ink[r] - moved;
    const int side_by_side = left.right - left.last_ink[r] + right.first_ink[r] - right.left;
    kerned = std::min(kerned.value_or(in_line), in_line);
    cut = std::min(cut.value_or(side_by_side), side_by_side);
  }
  if (!kerned) return std::nullopt;
  return *kerned - *cut;
}

bool LetterOrDigit(uint8_t c) {
  return std::isalnum(c) != 0;
}

}  // namespace

std::optional<NewFont> FontFromFiglet(const FigFont& figlet, std::string_view name,
                                      std::string& error, std::string& notes) {
  if (name.empty() || name.size() > oxfonts::kMaxNameLength) {
    error = "a font name has 1 to 12 characters";
    return std::nullopt;
  }
  NewFont font;
  font.name = std::string(name);
  font.type = oxfonts::kBlockFont;
  int unmapped = 0;
  char32_t first_unmapped = 0;
  char32_t unmapped_in = 0;
  int reserved = 0;
  std::map<uint8_t, Drawn> drawn;
  for (char32_t c = oxfonts::kFirstSymbol; c <= oxfonts::kLastSymbol; ++c) {
    const FigGlyph* glyph = figlet.glyph(static_cast<long>(c));
    if (glyph == nullptr) continue;
    size_t width = 0;
    for (const auto& r : *glyph) width = std::max(width, r.size());
    if (width == 0) continue;  // an empty character has no symbol
    if (width > static_cast<size_t>(oxfonts::kGridWidth)) {
      error = "symbol " + CharName(c) + " is " + std::to_string(width) +
              " columns wide; a symbol holds at most 30";
      return std::nullopt;
    }
    Drawn d;
    d.width = static_cast<int>(width);
    for (const std::u32string& row : *glyph) {
      std::vector<uint8_t> cells(width, kCellBlank);
      int first = kNoInk, last = kNoInk, lead = d.width, trail = d.width;
      for (size_t x = 0; x < row.size(); ++x) {
        const char32_t u = row[x];
        if (u == kBlank) continue;
        const int column = static_cast<int>(x);
        lead = std::min(lead, column);
        trail = d.width - 1 - column;
        if (u == figlet.hardblank()) {
          cells[x] = oxfonts::kSolidSpace;
          continue;
        }
        if (first == kNoInk) first = column;
        last = column;
        const std::optional<uint8_t> b = pc::cp437::fromUnicode(u);
        if (!b || *b == 0) {
          if (unmapped++ == 0) {
            first_unmapped = u;
            unmapped_in = c;
          }
        } else if (*b == oxfonts::kDescenderMark || *b == oxfonts::kLineEnd ||
                   *b == oxfonts::kSolidSpaceShown) {
          ++reserved;  // the format keeps these bytes for itself
        } else {
          cells[x] = *b;
        }
      }
      d.rows.push_back(std::move(cells));
      d.first_ink.push_back(first);
      d.last_ink.push_back(last);
      d.lead_blanks.push_back(lead);
      d.trail_blanks.push_back(trail);
      if (first != kNoInk) {
        d.left = d.inked() ? std::min(d.left, first) : first;
        d.right = std::max(d.right, last);
      }
    }
    drawn[static_cast<uint8_t>(c)] = std::move(d);
  }
  if (unmapped > 0) {
    error = std::to_string(unmapped) + (unmapped == 1 ? " character" : " characters") +
            " of the drawings " + (unmapped == 1 ? "has" : "have") +
            " no code page 437 form (the first: U+" +
            [](uint32_t v) {
              std::string s(8, '0');
              auto r = std::to_chars(s.data(), s.data() + s.size(), v, 16);
              s.resize(static_cast<size_t>(r.ptr - s.data()));
              std::transform(s.begin(), s.end(), s.begin(), ::toupper);
              return std::string(4 - std::min<size_t>(4, s.size()), '0') + s;
            }(first_unmapped) +
            " in symbol " + CharName(unmapped_in) + ")";
    return std::nullopt;
  }
  // Full width keeps every character as drawn, its own blank columns included, side by side.
  // Kerning and smushing move characters together until they touch, or until the hard blanks
  // that keep letters apart meet; the nearest a library font comes is each symbol cut to its
  // ink, with the blank columns that set most pairs of letters and digits as kerning sets them
  // (the median: a few pairs that kerning pushes into each other do not decide it).
  const bool kerned = (figlet.fullLayout() & (kFigKerning | kFigSmushing)) != 0;
  font.blanks = 0;
  if (kerned) {
    std::vector<int> spacings;
    for (const auto& [l, left] : drawn) {
      for (const auto& [r, right] : drawn) {
        if (!LetterOrDigit(l) || !LetterOrDigit(r)) continue;
        if (const std::optional<int> s = KernedSpacing(left, right)) spacings.push_back(*s);
      }
    }
    if (!spacings.empty()) {
      auto middle = spacings.begin() + static_cast<std::ptrdiff_t>(spacings.size() / 2);
      std::nth_element(spacings.begin(), middle, spacings.end());
      font.blanks = std::clamp(*middle, 0, kMaxSpacing);
    }
  }
  for (const auto& [c, d] : drawn) {
    // A character with nothing drawn keeps its width.
    const int from = kerned && d.inked() ? d.left : 0;
    const int to = kerned && d.inked() ? d.right + 1 : d.width;
    SymbolGrid grid;
    int last_row = -1;
    for (size_t y = 0; y < d.rows.size(); ++y) {
      GridLine line;
      line.descender = static_cast<int>(y) >= figlet.baseline();
      for (int x = from; x < to; ++x) {
        line.cells.push_back({d.rows[y][static_cast<size_t>(x)], kPlainAttribute});
        if (line.cells.back().ch != kCellBlank) last_row = static_cast<int>(y);
      }
      grid.rows.push_back(std::move(line));
    }
    // A solid space in the bottom right corner above the baseline keeps the symbol's width
    // and its place on the baseline, which blank rows and columns would lose.
    GridCell& corner = grid.rows[static_cast<size_t>(figlet.baseline() - 1)].cells.back();
    if (corner.ch == kCellBlank) {
      corner.ch = oxfonts::kSolidSpace;
      last_row = std::max(last_row, figlet.baseline() - 1);
    }
    grid.rows.resize(static_cast<size_t>(last_row + 1));
    if (grid.rows.size() > static_cast<size_t>(oxfonts::kGridHeight)) {
      error = "symbol " + CharName(c) + " is " + std::to_string(grid.rows.size()) +
              " rows high; a symbol holds at most 12";
      return std::nullopt;
    }
    font.symbols[c] = std::move(grid);
  }
  std::vector<std::string> lost;
  if (figlet.fullLayout() & kFigSmushing) lost.push_back("smushing");
  if (figlet.rightToLeft()) lost.push_back("right-to-left direction");
  if (!lost.empty()) {
    notes = "a library font has no " + lost[0] + (lost.size() > 1 ? " and no " + lost[1] : "") +
            ": its letters stand side by side (oxbanner -f FILE draws the FIGlet font in full)";
  }
  if (reserved > 0) {
    notes += std::string(notes.empty() ? "" : "; ") + std::to_string(reserved) + " cell" +
             (reserved == 1 ? "" : "s") +
             " holding '&', a music note or '\u2248' became blank (the font format keeps those "
             "bytes for itself)";
  }
  return font;
}

std::string WriteFiglet(const PreparedFont& font, bool toilet) {
  const int height = std::max(1, font.height());
  // Each character's rows, as the layout draws it alone.
  std::vector<std::vector<std::string>> chars;
  std::set<std::string> used;
  size_t longest = 0;
  for (char32_t c = kFirstFigletChar; c <= kLastFigletChar; ++c) {
    const auto ch = static_cast<uint8_t>(c);
    const int width = font.advance(ch);
    std::vector<std::vector<Cell>> grid(static_cast<size_t>(height),
                                        std::vector<Cell>(static_cast<size_t>(width)));
    if (ch != ' ' && font.defined(ch)) {
      const oxfonts::DecodedSymbol& s = font.symbol(ch);
      size_t y = static_cast<size_t>(font.ascent() - s.above);
      for (const auto& row : s.rows) {
        for (size_t x = 0; x < row.cells.size(); ++x) {
          const uint8_t cell = row.cells[x].ch;
          grid[y][x].ch = cell == oxfonts::kSolidSpace ? kCellBlank : cell;
        }
        ++y;
      }
    }
    std::vector<std::string> rows;
    for (const auto& cells : grid) {
      std::string row;
      for (const Cell& cell : cells) {
        std::string g = toilet ? pc::cp437::toUtf8(cell.ch)
                               : std::string(1, pc::cp437::toAscii(cell.ch, kNoAsciiShape));
        if (cell.ch == kCellBlank) g = " ";
        if (g != " ") used.insert(g);
        row += g;
      }
      rows.push_back(row);
    }
    longest = std::max(longest, static_cast<size_t>(width));
    chars.push_back(std::move(rows));
  }
  // The hard blank and the end mark must be characters the drawings do not hold.
  std::string free_marks;
  for (char m : std::string_view("@#$%&*+!|~^=-")) {
    if (!used.count(std::string(1, m))) free_marks += m;
  }
  const std::string endmark(1, free_marks.size() > 0 ? free_marks[0] : '@');
  const std::string hardblank = free_marks.size() > 1 ? std::string(1, free_marks[1])
                                                      : std::string(toilet ? "\u00A0" : "\x7F");
  std::string out = std::string(toilet ? kToiletSignature : kFigletSignature) + hardblank + " " +
                    std::to_string(height) + " " + std::to_string(std::max(1, font.ascent())) +
                    " " + std::to_string(longest + 2) + " " + std::to_string(kFullWidthLayout) +
                    " 1\n";
  out += "Written by oxbanner from the font " + font.font().name + "\n";
  // The seven German letters that every FIGlet font holds after '~'; the library has none, so
  // they are empty, as a character the font lacks is everywhere else.
  chars.insert(chars.end(), kGermanLetters, std::vector<std::string>(height));
  for (const auto& rows : chars) {
    for (size_t r = 0; r < rows.size(); ++r) {
      out += rows[r] + endmark;
      if (r + 1 == rows.size()) out += endmark;
      out += '\n';
    }
  }
  return out;
}

}  // namespace oxbanner
