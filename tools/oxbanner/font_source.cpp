/*
 * Parses the font source text line by line into NewFont values. A font line starts a new font, a
 * char line picks which symbol grid of the last font the following rows fill, bar rows append
 * cells converted from UTF-8 to code page 437, and colour lines rewrite the attributes of the row
 * just before them. The first bad line stops the parse, leaving "line N: ..." in error and
 * returning no fonts.
 */
#include "tools/oxbanner/font_source.h"

#include <charconv>
#include <sstream>

#include "platform/core/cp437.h"

namespace oxbanner {

namespace {

constexpr char kBar = '|';
constexpr char32_t kSolidSpaceMark = U'$';

// Reads the sequence length from the lead byte: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
// anything else four. Then it shifts in six bits from each following byte. For example, E2 95 91
// gives 0x02, then 0x95, then 0x2551 (U+2551).
std::u32string FromUtf8(std::string_view s, bool& ok) {
  std::u32string out;
  ok = true;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    size_t extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : 3;
    // The last byte of the sequence sits at i + extra, so a sequence cut off by the end of the row
    // sets ok to false.
    if (i + extra >= s.size()) {
      ok = false;
      return out;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    char32_t c = extra == 0 ? b : static_cast<char32_t>(b & (0x7F >> (extra + 1)));
    for (size_t k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    out += c;
    i += extra + 1;
  }
  return out;
}

// Returns the value of one hex digit in either case, or -1, which the colour-line check rejects.
int Hex(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
  return -1;
}

}  // namespace

std::optional<std::vector<NewFont>> ReadFontSource(std::string_view text, std::string& error) {
  std::vector<NewFont> fonts;
  // Points into fonts.back().symbols. It is reset on every font line, because push_back may move
  // the fonts and the new font has no char line yet.
  SymbolGrid* grid = nullptr;
  int number = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return std::nullopt;
  };
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    // Lines ending in CR LF are read the same as lines ending in LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (line.starts_with("font ")) {
      std::istringstream words{std::string(line.substr(5))};
      std::string name, type;
      // If the line ends before the count, -1 stays, and the range check below rejects it.
      int blanks = -1;
      words >> name >> type >> blanks;
      NewFont font;
      font.name = name;
      if (name.empty() || name.size() > oxfonts::kMaxNameLength) {
        return fail("a font name has 1 to 12 characters");
      }
      if (type == "outline") {
        font.type = oxfonts::kOutlineFont;
      } else if (type == "block") {
        font.type = oxfonts::kBlockFont;
      } else if (type == "color") {
        font.type = oxfonts::kColorFont;
      } else {
        return fail("the font type is outline, block or color");
      }
      if (blanks < 0 || blanks > oxfonts::kMaxSpacing - 1) return fail("blanks are 0 to 40");
      font.blanks = blanks;
      fonts.push_back(std::move(font));
      grid = nullptr;
      continue;
    }
    if (line.starts_with("char ")) {
      if (fonts.empty()) return fail("a character before the first font line");
      if (line.size() != 6 || line[5] < oxfonts::kFirstSymbol || line[5] > oxfonts::kLastSymbol) {
        return fail("char takes one character from ! to ~");
      }
      // Symbols are indexed by the character's byte. A repeated char line clears the earlier rows,
      // so the last definition wins.
      grid = &fonts.back().symbols[static_cast<uint8_t>(line[5])];
      grid->rows.clear();
      continue;
    }
    const char kind = line[0];
    // Plain rows have their opening bar at index 0, while &, : and ; rows have it at index 1. For
    // example, in "&|═╛|" the cells lie between index 2 and the final bar.
    const size_t open = kind == kBar ? 0 : 1;
    if ((kind != kBar && kind != '&' && kind != ':' && kind != ';') || line.size() < open + 2 ||
        line[open] != kBar || line.back() != kBar) {
      return fail("a row is written between two bars: |row|, &|row|, :|hex| or ;|hex|");
    }
    if (grid == nullptr) return fail("a row before the first char line");
    bool ok = true;
    const std::u32string cells = FromUtf8(line.substr(open + 1, line.size() - open - 2), ok);
    if (!ok) return fail("the row is not UTF-8");
    if (kind == kBar || kind == '&') {
      if (grid->rows.size() >= static_cast<size_t>(oxfonts::kGridHeight)) {
        return fail("a symbol has at most 12 rows");
      }
      if (cells.size() > static_cast<size_t>(oxfonts::kGridWidth)) {
        return fail("a row has at most 30 cells");
      }
      GridLine row;
      row.descender = kind == '&';
      for (char32_t u : cells) {
        // '$' becomes the solid space. Any other character needs a code page 437 byte that the
        // format does not reserve.
        uint8_t ch = oxfonts::kSolidSpace;
        if (u != kSolidSpaceMark) {
          std::optional<uint8_t> b = pc::cp437::fromUnicode(u);
          if (!b) return fail("a character without a code page 437 form");
          if (*b == 0 || *b == oxfonts::kLineEnd || *b == oxfonts::kDescenderMark ||
              *b == oxfonts::kSolidSpaceShown) {
            return fail("the font format keeps this character for itself");
          }
          ch = *b;
        }
        // 0x07 is foreground 7 on background 0, so a row with no colour lines keeps that
        // attribute.
        row.cells.push_back({ch, 0x07});
      }
      grid->rows.push_back(std::move(row));
      continue;
    }
    // Colour lines always apply to the most recent row, and a repeated line of the same kind
    // overwrites the earlier one.
    if (fonts.back().type != oxfonts::kColorFont) return fail("colours belong to colour fonts");
    if (grid->rows.empty()) return fail("a colour line before its row");
    GridLine& row = grid->rows.back();
    if (cells.size() != row.cells.size()) return fail("a colour line as long as its row");
    for (size_t i = 0; i < cells.size(); ++i) {
      const int v = Hex(cells[i]);
      if (v < 0 || (kind == ';' && v > 7)) {
        return fail(kind == ':' ? "a foreground is a hex digit" : "a background is 0 to 7");
      }
      uint8_t& a = row.cells[i].attribute;
      // ':' replaces the low nibble (foreground), and ';' replaces the high nibble (background, 0
      // to 7). For example, ":|C0E|" sets foregrounds C, 0 and E and leaves the backgrounds as
      // they were.
      a = kind == ':' ? static_cast<uint8_t>((a & 0xF0) | v)
                      : static_cast<uint8_t>((a & 0x0F) | (v << 4));
    }
  }
  return fonts;
}

}  // namespace oxbanner
