#include "tools/oxbanner/figlet.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "platform/core/cp437.h"

namespace oxbanner {

namespace {

constexpr char32_t kBlank = U' ';
constexpr uint8_t kCellBlank = 0x20;
constexpr size_t kHeaderFields = 5;  // height, baseline, max length, old layout, comment lines
constexpr std::string_view kFigletSignature = "flf2a";
constexpr std::string_view kToiletSignature = "tlf2a";
constexpr int kFullWidthLayout = -1;
constexpr size_t kGermanLetters = 7;
// TOIlet also reads fonts packed in a zip archive.
constexpr std::string_view kZipSignature = "PK\x03\x04";

std::string CharName(char32_t c) {
  if (c >= 0x21 && c <= 0x7E) return std::string("'") + static_cast<char>(c) + "'";
  return c == U' ' ? "space" : "U+" + std::to_string(static_cast<uint32_t>(c));
}

// UTF-8 to code points; a line that is not UTF-8 is read as Latin-1, byte for byte, as figlet
// reads its older fonts.
}  // namespace

std::u32string DecodeText(std::string_view line) {
  std::u32string out;
  size_t i = 0;
  while (i < line.size()) {
    const auto b = static_cast<uint8_t>(line[i]);
    const size_t extra = b < 0x80             ? 0
                         : (b & 0xE0) == 0xC0 ? 1
                         : (b & 0xF0) == 0xE0 ? 2
                         : (b & 0xF8) == 0xF0 ? 3
                                              : 9;
    bool valid = extra < 9 && i + extra < line.size();
    char32_t c = valid ? static_cast<char32_t>(b & (0x7F >> (extra == 0 ? 0 : extra + 1))) : 0;
    for (size_t k = 1; valid && k <= extra; ++k) {
      const auto n = static_cast<uint8_t>(line[i + k]);
      valid = (n & 0xC0) == 0x80;
      c = (c << 6) | (n & 0x3F);
    }
    if (!valid) {
      out.clear();
      for (char ch : line) out += static_cast<char32_t>(static_cast<uint8_t>(ch));
      return out;
    }
    out += c;
    i += extra + 1;
  }
  return out;
}

namespace {

std::u32string Decode(std::string_view line) {
  return DecodeText(line);
}

bool IsSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\r' || c == U'\v' || c == U'\f';
}

class Lines {
 public:
  explicit Lines(std::string_view bytes) : bytes_(bytes) {}
  bool next(std::string_view& line) {
    if (pos_ >= bytes_.size()) return false;
    size_t end = bytes_.find('\n', pos_);
    if (end == std::string_view::npos) end = bytes_.size();
    line = bytes_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end + 1;
    ++number_;
    return true;
  }
  int number() const { return number_; }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
  int number_ = 0;
};

std::string LineError(int line, std::string_view what) {
  return "line " + std::to_string(line) + ": " + std::string(what);
}

}  // namespace

std::optional<FigletFont> ReadFiglet(std::string_view bytes, std::string& error) {
  FigletFont font;
  Lines lines(bytes);
  std::string_view line;
  if (!lines.next(line)) {
    error = LineError(1, "the file is empty, not a FIGlet font");
    return std::nullopt;
  }
  if (line.starts_with(kZipSignature)) {
    error = LineError(1, "the font is packed with zip; unpack it first (unzip -p FONT > NEW)");
    return std::nullopt;
  }
  const std::u32string header = Decode(line);
  const size_t signature = kFigletSignature.size();
  const std::string head(line.substr(0, std::min(line.size(), signature)));
  if (head != kFigletSignature && head != kToiletSignature) {
    error = LineError(1, "not a FIGlet or TOIlet font header (flf2a or tlf2a expected)");
    return std::nullopt;
  }
  font.toilet = head == kToiletSignature;
  if (header.size() <= signature) {
    error = LineError(1, "the header has no hard blank character");
    return std::nullopt;
  }
  font.hardblank = header[signature];
  // The numbers follow the hard blank.
  std::vector<long> numbers;
  std::string rest(line.substr(std::min(line.size(), signature + 1)));
  {
    // Skip the rest of the hard blank's UTF-8 bytes.
    size_t p = 0;
    while (p < rest.size() && (static_cast<uint8_t>(rest[p]) & 0xC0) == 0x80) ++p;
    rest.erase(0, p);
  }
  for (size_t p = 0; p < rest.size() && numbers.size() < kHeaderFields;) {
    while (p < rest.size() && rest[p] == ' ') ++p;
    if (p >= rest.size()) break;
    long value = 0;
    auto [end, ec] = std::from_chars(rest.data() + p, rest.data() + rest.size(), value);
    if (ec != std::errc() || (end != rest.data() + rest.size() && *end != ' ')) {
      error = LineError(1, "the header holds something that is not a number");
      return std::nullopt;
    }
    numbers.push_back(value);
    p = static_cast<size_t>(end - rest.data());
  }
  if (numbers.size() < kHeaderFields) {
    error = LineError(1, "the header lacks numbers (height, baseline, length, layout, comments)");
    return std::nullopt;
  }
  if (numbers[0] < 1 || numbers[0] > kMaxFigletHeight) {
    error = LineError(1, "height " + std::to_string(numbers[0]) + " is out of range (1 to " +
                             std::to_string(kMaxFigletHeight) + ")");
    return std::nullopt;
  }
  if (numbers[4] < 0) {
    error = LineError(1, "a negative count of comment lines");
    return std::nullopt;
  }
  font.height = static_cast<int>(numbers[0]);
  // figlet and toilet never check the baseline; a baseline outside the height leaves no row
  // below it, or the first row above it.
  font.baseline = static_cast<int>(std::clamp<long>(numbers[1], 1, numbers[0]));
  for (long i = 0; i < numbers[4]; ++i) {
    if (!lines.next(line)) {
      error = LineError(lines.number() + 1, "the file ends inside the comment lines");
      return std::nullopt;
    }
  }
  for (char32_t c = kFirstFigletChar; c <= kLastFigletChar; ++c) {
    std::vector<std::u32string>& rows = font.chars[c - kFirstFigletChar];
    for (int r = 0; r < font.height; ++r) {
      if (!lines.next(line)) {
        error = LineError(lines.number() + 1, "the file ends inside character " + CharName(c) +
                                                  " (row " + std::to_string(r + 1) + " of " +
                                                  std::to_string(font.height) + ")");
        return std::nullopt;
      }
      std::u32string row = Decode(line);
      while (!row.empty() && IsSpace(row.back())) row.pop_back();
      if (row.empty()) {
        error = LineError(lines.number(), "a row of character " + CharName(c) + " has no end mark");
        return std::nullopt;
      }
      const char32_t mark = row.back();
      while (!row.empty() && row.back() == mark) row.pop_back();
      rows.push_back(std::move(row));
    }
  }
  return font;
}

std::optional<NewFont> FontFromFiglet(const FigletFont& figlet, std::string_view name,
                                      std::string& error, std::string& notes) {
  if (name.empty() || name.size() > oxfonts::kMaxNameLength) {
    error = "a font name has 1 to 12 characters";
    return std::nullopt;
  }
  NewFont font;
  font.name = std::string(name);
  font.type = oxfonts::kBlockFont;
  font.blanks = 0;  // FIGlet characters carry their own spacing
  int unmapped = 0;
  char32_t first_unmapped = 0;
  char32_t unmapped_in = 0;
  int reserved = 0;
  for (char32_t c = oxfonts::kFirstSymbol; c <= oxfonts::kLastSymbol; ++c) {
    const std::vector<std::u32string>& rows = figlet.chars[c - kFirstFigletChar];
    size_t width = 0;
    for (const auto& r : rows) width = std::max(width, r.size());
    if (width == 0) continue;  // an empty character has no symbol
    SymbolGrid grid;
    int last_ink = -1;
    for (size_t y = 0; y < rows.size(); ++y) {
      GridLine out;
      out.descender = static_cast<int>(y) >= figlet.baseline;
      for (char32_t u : rows[y]) {
        uint8_t ch = kCellBlank;
        if (u == kBlank) {
          ch = kCellBlank;
        } else if (u == figlet.hardblank) {
          ch = oxfonts::kSolidSpace;
        } else {
          std::optional<uint8_t> b = pc::cp437::fromUnicode(u);
          if (!b || *b == 0) {
            if (unmapped++ == 0) {
              first_unmapped = u;
              unmapped_in = c;
            }
          } else if (*b == oxfonts::kDescenderMark || *b == oxfonts::kLineEnd ||
                     *b == oxfonts::kSolidSpaceShown) {
            ++reserved;  // the format keeps these bytes for itself
          } else {
            ch = *b;
          }
        }
        out.cells.push_back({ch, 0x07});
        if (ch != kCellBlank) last_ink = static_cast<int>(y);
      }
      grid.rows.push_back(std::move(out));
    }
    // A solid space in the bottom right corner above the baseline keeps the character's full
    // width and its place on the baseline, which blank rows and columns would lose.
    GridLine& base = grid.rows[static_cast<size_t>(figlet.baseline - 1)];
    if (base.cells.size() < width) base.cells.resize(width, {kCellBlank, 0x07});
    if (base.cells[width - 1].ch == kCellBlank) {
      base.cells[width - 1].ch = oxfonts::kSolidSpace;
      last_ink = std::max(last_ink, figlet.baseline - 1);
    }
    grid.rows.resize(static_cast<size_t>(last_ink + 1));
    if (width > static_cast<size_t>(oxfonts::kGridWidth)) {
      error = "symbol " + CharName(c) + " is " + std::to_string(width) +
              " columns wide; a symbol holds at most 30";
      return std::nullopt;
    }
    if (grid.rows.size() > static_cast<size_t>(oxfonts::kGridHeight)) {
      error = "symbol " + CharName(c) + " is " + std::to_string(grid.rows.size()) +
              " rows high; a symbol holds at most 12";
      return std::nullopt;
    }
    font.symbols[static_cast<uint8_t>(c)] = std::move(grid);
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
  if (reserved > 0) {
    notes = std::to_string(reserved) + " cell" + (reserved == 1 ? "" : "s") +
            " holding '&', a music note or '\u2248' became blank (the font format keeps those "
            "bytes for itself)";
  }
  return font;
}

char NearestAscii(uint8_t ch) {
  // 80h-A8h: accented letters and currency signs; E0h-EFh: Greek and mathematics; F0h-FEh.
  static constexpr std::string_view kLatin = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?";
  static constexpr std::string_view kGreek = "aBGnEoutOOOd8oen";
  static constexpr std::string_view kSigns = "=+><()/~o..vn2#";
  static_assert(kLatin.size() == 0xA8 - 0x80 + 1 && kGreek.size() == 16 && kSigns.size() == 15);
  if (ch >= 0x20 && ch <= 0x7E) return static_cast<char>(ch);
  if (ch == 0 || ch == 0xFF) return ' ';
  if (ch >= 0x80 && ch <= 0xA8) return kLatin[ch - 0x80];
  if (ch >= 0xE0 && ch <= 0xEF) return kGreek[ch - 0xE0];
  if (ch >= 0xF0 && ch <= 0xFE) return kSigns[ch - 0xF0];
  switch (ch) {
    case 0xA9:
    case 0xAA:
      return '-';
    case 0xAB:
    case 0xAC:
      return '/';
    case 0xAD:
      return '!';
    case 0xAE:
      return '<';
    case 0xAF:
      return '>';
    case 0xB0:
      return ':';
    case 0xB1:
      return '%';
    case 0xB2:
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF:
      return '#';
    case 0xC4:
      return '-';
    case 0xCD:
      return '=';
    case 0xB3:
    case 0xBA:
      return '|';
    default:
      break;
  }
  if (ch >= 0xB4 && ch <= 0xDA) return '+';  // the other line-drawing characters
  return '*';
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
        std::string g = toilet ? pc::cp437::toUtf8(cell.ch) : std::string(1, NearestAscii(cell.ch));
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
