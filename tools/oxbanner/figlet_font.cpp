/*
 * Reads a FIGlet or TOIlet font from its bytes, unpacking a zip archive's first member first, and
 * checks the header's numbers and each character's rows while recording only the code and the byte
 * offset of each character's first row. finish then sorts that index by code and keeps one entry
 * per code, so glyph can binary-search it. glyph decodes a character's rows on its first request
 * and caches them in decoded_. Each row goes through FigRow, which decodes UTF-8 (falling back to
 * Latin-1), strips blanks and end marks, and turns control characters into '?'. ReadFigNumber also
 * reads the numbers in control files.
 */
#include "tools/oxbanner/figlet_font.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "tools/oxbanner/zip_member.h"

namespace oxbanner {

namespace {

constexpr std::string_view kFigletSignature = "flf2a";
constexpr std::string_view kToiletSignature = "tlf2a";
constexpr int kMaxLayout = 32767;
constexpr int kMaxOldLayout = 63;
// Layout bits that an old-layout-only header implies.
constexpr int kKerningBit = 64;
constexpr int kSmushingBit = 128;
constexpr int kOldRuleBits = 31;
// The required characters are codes 32 to 126, 95 of them, in order before the German ones.
constexpr char32_t kFirstRequired = 32;
constexpr char32_t kLastRequired = 126;
// After '~' every font holds these seven German letters, in this order.
constexpr std::array<long, 7> kGermanCodes = {196, 214, 220, 228, 246, 252, 223};
constexpr char32_t kLastCodePoint = 0x10FFFF;
// DEL and the C1 controls run from here to the first printable Latin-1 character.
constexpr char32_t kDelete = 0x7F;
constexpr char32_t kFirstPrintableLatin1 = 0xA0;

bool IsAsciiSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r';
}

// Lines of the file with their numbers, split at line feeds only.
class LineReader {
 public:
  // pos may start in the middle of the bytes; decode starts at a character's recorded offset this
  // way.
  explicit LineReader(std::string_view bytes, size_t pos = 0) : bytes_(bytes), pos_(pos) {}
  bool next(std::string_view& line) {
    if (pos_ >= bytes_.size()) return false;
    size_t end = bytes_.find('\n', pos_);
    if (end == std::string_view::npos) end = bytes_.size();
    line = bytes_.substr(pos_, end - pos_);
    // With no line feed after the last line, pos_ passes the end by one, and atEnd is then true.
    pos_ = end + 1;
    ++number_;
    return true;
  }
  bool atEnd() const { return pos_ >= bytes_.size(); }
  size_t pos() const { return pos_; }
  int number() const { return number_; }
  // Only blanks remain.
  bool restIsBlank() const {
    for (size_t p = pos_; p < bytes_.size(); ++p) {
      if (!IsAsciiSpace(static_cast<unsigned char>(bytes_[p]))) return false;
    }
    return true;
  }

 private:
  std::string_view bytes_;
  size_t pos_;
  int number_ = 0;
};

// A whole number as C's %i reads it: blanks, a sign, then decimal, 0x hexadecimal or 0 octal.
// Returns the characters used, 0 when there is no number.

std::string CodeName(long code) {
  // For example 65 gives 'A', 32 gives space, and 196 gives code 196.
  if (code > 32 && code < 127) return std::string("'") + static_cast<char>(code) + "'";
  return code == 32 ? "space" : "code " + std::to_string(code);
}

std::string At(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

}  // namespace

// The count includes leading blanks and the sign: " 0x1F" gives 31 and returns 5, "017" is octal
// and gives 15, "-5" gives -5. A value above 0x7FFFFFFF, or "0x" without a hex digit, returns 0
// and leaves value unchanged.
size_t ReadFigNumber(std::string_view s, long& value) {
  size_t p = 0;
  while (p < s.size() && IsAsciiSpace(static_cast<unsigned char>(s[p]))) ++p;
  bool negative = false;
  if (p < s.size() && (s[p] == '-' || s[p] == '+')) negative = s[p++] == '-';
  int base = 10;
  if (p + 1 < s.size() && s[p] == '0' && (s[p + 1] == 'x' || s[p + 1] == 'X')) {
    base = 16;
    p += 2;
  } else if (p < s.size() && s[p] == '0') {
    base = 8;
  }
  unsigned long magnitude = 0;
  auto [end, ec] = std::from_chars(s.data() + p, s.data() + s.size(), magnitude, base);
  // from_chars reports result_out_of_range for a magnitude too big for unsigned long, which also
  // ends here.
  if (ec != std::errc() || magnitude > 0x7FFFFFFFul) return 0;
  value = negative ? -static_cast<long>(magnitude) : static_cast<long>(magnitude);
  return static_cast<size_t>(end - s.data());
}

// One bad sequence anywhere makes the whole line Latin-1, not just that byte: "\xC3\xA9" gives
// U+00E9, but "caf\xE9" has a lead byte wanting two more bytes the line lacks, so all four bytes
// are kept as they stand.
std::u32string DecodeText(std::string_view line) {
  std::u32string out;
  size_t i = 0;
  while (i < line.size()) {
    const auto b = static_cast<uint8_t>(line[i]);
    // 9 marks a byte that cannot lead a sequence (a continuation byte, or F8h and up).
    const size_t extra = b < 0x80             ? 0
                         : (b & 0xE0) == 0xC0 ? 1
                         : (b & 0xF0) == 0xE0 ? 2
                         : (b & 0xF8) == 0xF0 ? 3
                                              : 9;
    bool valid = extra < 9 && i + extra < line.size();
    // The mask keeps the lead byte's payload: one extra byte keeps 5 bits (0x1F), two keep 4,
    // three keep 3.
    char32_t c = valid ? static_cast<char32_t>(b & (0x7F >> (extra == 0 ? 0 : extra + 1))) : 0;
    for (size_t k = 1; valid && k <= extra; ++k) {
      const auto n = static_cast<uint8_t>(line[i + k]);
      valid = (n & 0xC0) == 0x80;
      c = (c << 6) | (n & 0x3F);
    }
    // F4h 90h on and F5h-F7h leads reach past the last code point Unicode has.
    if (c > kLastCodePoint) valid = false;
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

std::u32string FigRow(std::string_view line, char32_t hardblank) {
  // figlet reads FIGlet fonts in the UTF-8 locale too; a row that is not UTF-8 (an old
  // Latin-1 font) is read byte for byte, where figlet would show whatever its memory holds.
  std::u32string row = DecodeText(line);
  while (!row.empty() && IsAsciiSpace(row.back())) row.pop_back();
  // The end mark is whatever the last non-blank character is; every repeat of it at the end goes,
  // so "_@@" becomes "_" and a row of only "@@" becomes empty.
  if (!row.empty()) {
    const char32_t mark = row.back();
    while (!row.empty() && row.back() == mark) row.pop_back();
  }
  // A font is outside input: a control character in it would reach the terminal as a command
  // (set the title, write the clipboard), so only the hard blank, which never gets there, stays.
  for (char32_t& c : row) {
    // C0 controls and 7Fh to 9Fh become '?'.
    if (c != hardblank && (c < U' ' || (c >= kDelete && c < kFirstPrintableLatin1))) c = U'?';
  }
  return row;
}

std::optional<FigFont> FigFont::Read(std::string bytes, std::string& error) {
  // Unpacking is capped at kMaxUnpackedFont, and the size check below applies to the unpacked
  // bytes.
  if (IsZip(bytes)) {
    auto member = FirstZipMember(bytes, kMaxUnpackedFont, error);
    if (!member) return std::nullopt;
    bytes = std::move(*member);
  }
  if (bytes.size() > kMaxFigFileBytes) {
    error = "the font is larger than " + std::to_string(kMaxFigFileBytes >> 20) + " MB";
    return std::nullopt;
  }
  FigFont font;
  // Index offsets refer to font.bytes_, which the font keeps for decoding later.
  font.bytes_ = std::move(bytes);
  const std::string_view all(font.bytes_);
  LineReader lines(all);
  std::string_view line;
  if (!lines.next(line)) {
    error = At(1, "the file is empty, not a FIGlet font");
    return std::nullopt;
  }
  // A first line shorter than five bytes yields a shorter head, which matches neither signature.
  const std::string_view head = line.substr(0, kFigletSignature.size());
  if (head != kFigletSignature && head != kToiletSignature) {
    error = At(1, "not a FIGlet or TOIlet font (the header starts with flf2a or tlf2a)");
    return std::nullopt;
  }
  font.toilet_ = head == kToiletSignature;
  std::string_view rest = line.substr(head.size());
  if (rest.empty()) {
    error = At(1, "the header has no hard blank");
    return std::nullopt;
  }
  // A TOIlet hard blank may be one multibyte UTF-8 character, so its continuation bytes are taken
  // with it; a FIGlet hard blank is a single byte.
  size_t blank_size = 1;
  if (font.toilet_) {
    while (blank_size < rest.size() &&
           (static_cast<unsigned char>(rest[blank_size]) & 0xC0) == 0x80)
      ++blank_size;
    const std::u32string blank = DecodeText(rest.substr(0, blank_size));
    font.hardblank_ = blank.empty() ? U'$' : blank[0];
  } else {
    font.hardblank_ = static_cast<unsigned char>(rest[0]);
  }
  rest.remove_prefix(blank_size);
  // height, baseline, max length, old layout, comment lines [, direction [, full layout]]
  std::vector<long> numbers;
  // Reading stops at the first item that is not a number, so trailing header text is ignored.
  while (numbers.size() < 7) {
    long value = 0;
    const size_t used = ReadFigNumber(rest, value);
    if (used == 0) break;
    numbers.push_back(value);
    rest.remove_prefix(used);
  }
  if (numbers.size() < 5) {
    error = At(1, "the header lacks numbers (height, baseline, length, layout, comment lines)");
    return std::nullopt;
  }
  if (numbers[0] < 1 || numbers[0] > kMaxFigHeight) {
    error = At(1, "height " + std::to_string(numbers[0]) + " is out of range (1 to " +
                      std::to_string(kMaxFigHeight) + ")");
    return std::nullopt;
  }
  if (numbers[2] < 0) {
    error = At(1, "a negative maximum line length");
    return std::nullopt;
  }
  if (numbers[3] < -1 || numbers[3] > kMaxOldLayout) {
    error = At(1, "old layout " + std::to_string(numbers[3]) + " is out of range (-1 to 63)");
    return std::nullopt;
  }
  if (numbers[4] < 0) {
    error = At(1, "a negative count of comment lines");
    return std::nullopt;
  }
  if (numbers.size() > 5 && numbers[5] != 0 && numbers[5] != 1) {
    error = At(1, "print direction " + std::to_string(numbers[5]) + " is neither 0 nor 1");
    return std::nullopt;
  }
  if (numbers.size() > 6 && (numbers[6] < 0 || numbers[6] > kMaxLayout)) {
    error = At(1, "full layout " + std::to_string(numbers[6]) + " is out of range (0 to 32767)");
    return std::nullopt;
  }
  font.height_ = static_cast<int>(numbers[0]);
  // A baseline outside 1 to height is pulled in: 0 in a font of height 6 becomes 1, 9 becomes 6.
  font.baseline_ = static_cast<int>(std::clamp<long>(numbers[1], 1, numbers[0]));
  font.old_layout_ = static_cast<int>(numbers[3]);
  font.right_to_left_ = numbers.size() > 5 && numbers[5] == 1;
  font.has_full_layout_ = numbers.size() > 6;
  if (font.has_full_layout_) {
    font.full_layout_ = static_cast<int>(numbers[6]);
  } else {
    // Old layout 0 means kerning (64), -1 full width (0), and a positive value keeps its five rule
    // bits and adds smushing: 15 gives 15 | 128 = 143.
    font.full_layout_ = font.old_layout_ == 0  ? kKerningBit
                        : font.old_layout_ < 0 ? 0
                                               : (font.old_layout_ & kOldRuleBits) | kSmushingBit;
  }
  // Comment lines are skipped by count, whatever they contain.
  for (long i = 0; i < numbers[4]; ++i) {
    if (!lines.next(line)) {
      error = At(lines.number() + 1, "the file ends inside the comment lines");
      return std::nullopt;
    }
  }
  // One character: its rows, each checked for its width.
  auto character = [&](long code) -> bool {
    // Recorded before the rows are read, so the offset points at the character's first row.
    const size_t start = lines.pos();
    for (int r = 0; r < font.height_; ++r) {
      if (!lines.next(line)) {
        error = At(lines.number() + 1, "the file ends inside " + CodeName(code) + " (row " +
                                           std::to_string(r + 1) + " of " +
                                           std::to_string(font.height_) + ")");
        return false;
      }
      // The byte length is checked first; only a long line is decoded, since multibyte characters
      // make bytes outnumber columns and end marks do not count.
      if (line.size() > kMaxFigWidth && FigRow(line, font.hardblank_).size() > kMaxFigWidth) {
        error = At(lines.number(),
                   CodeName(code) + " is wider than " + std::to_string(kMaxFigWidth) + " columns");
        return false;
      }
    }
    if (font.index_.size() >= kMaxFigCharacters) {
      error = At(lines.number(), "more than " + std::to_string(kMaxFigCharacters) + " characters");
      return false;
    }
    // The cast fits, as the file is at most kMaxFigFileBytes.
    font.index_.push_back({code, static_cast<uint32_t>(start)});
    return true;
  };
  // A font may end after any whole character of the required set; the rest are then empty.
  // One that ends before its first character is no font.
  if (lines.atEnd()) {
    error = At(lines.number() + 1, "the file ends before its first character");
    return std::nullopt;
  }
  long code = kFirstRequired;
  // The file ending between characters is accepted here and in the German loop; a file ending
  // inside a character is refused by character.
  for (; code <= static_cast<long>(kLastRequired); ++code) {
    if (lines.atEnd()) return font.finish();
    if (!character(code)) return std::nullopt;
  }
  for (long german : kGermanCodes) {
    code = german;
    if (lines.atEnd()) return font.finish();
    if (!character(code)) return std::nullopt;
  }
  // Each code-tagged character starts with a line whose leading number is its code; the rest of
  // that line is not read.
  while (!lines.atEnd() && !lines.restIsBlank()) {
    lines.next(line);
    long tag = 0;
    if (ReadFigNumber(line, tag) == 0) {
      error = At(lines.number(), "a code tag that is not a number");
      return std::nullopt;
    }
    if (!character(tag)) return std::nullopt;
  }
  return font.finish();
}

std::optional<FigFont> FigFont::finish() {
  // Of a code defined twice the later definition counts.
  std::stable_sort(index_.begin(), index_.end(),
                   [](const Entry& a, const Entry& b) { return a.code < b.code; });
  std::vector<Entry> unique;
  unique.reserve(index_.size());
  for (const Entry& e : index_) {
    if (!unique.empty() && unique.back().code == e.code) {
      unique.back() = e;
    } else {
      unique.push_back(e);
    }
  }
  index_ = std::move(unique);
  // The index built here is what glyph's binary search relies on.
  return std::move(*this);
}

FigGlyph FigFont::decode(uint32_t offset) const {
  LineReader lines(bytes_, offset);
  FigGlyph rows;
  std::string_view line;
  // The resize below gives exactly height rows even if the file ran out.
  for (int r = 0; r < height_ && lines.next(line); ++r) rows.push_back(FigRow(line, hardblank_));
  rows.resize(static_cast<size_t>(height_));
  return rows;
}

const FigGlyph* FigFont::glyph(long code) const {
  // decoded_ is a std::map, so a returned pointer stays valid as later glyphs are added.
  if (auto it = decoded_.find(code); it != decoded_.end()) return &it->second;
  const auto it = std::lower_bound(index_.begin(), index_.end(), code,
                                   [](const Entry& e, long c) { return e.code < c; });
  // A missing code gives nullptr, and nothing is cached for it.
  if (it == index_.end() || it->code != code) return nullptr;
  return &decoded_.emplace(code, decode(it->offset)).first->second;
}

}  // namespace oxbanner
