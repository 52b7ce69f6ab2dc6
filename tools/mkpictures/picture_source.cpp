/*
 * Turns a picture source into rows of cells, packs those rows into the crunched byte stream, and
 * makes a C++ name from a picture's file stem. parsePicture splits the source into lines and reads
 * header keywords until `text`. It then collects the text layer and, after `colours`, the colour
 * layer. It pairs the two layers row by row into Cells whose attribute comes from the legend.
 * crunch walks the finished rows while tracking the attribute the decoder holds, so it emits
 * colour codes only where that attribute changes and packs runs of equal cells. The helpers in the
 * unnamed namespace serve parsePicture alone.
 */
#include "tools/mkpictures/picture_source.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/core/cp437.h"

namespace mkpictures {
namespace {

// Bytes of a crunched image.
constexpr uint8_t kBackgroundCodes = 0x10;
// Control bytes sit below kFirstCharacter. 00h-0Fh set the foreground, and kBackgroundCodes plus
// 0-7 sets the background. These four bytes end a line, start a run of spaces, start a repeated
// character, and toggle blink.
constexpr uint8_t kNewLine = 0x18;
constexpr uint8_t kSpaces = 0x19;
constexpr uint8_t kRepeat = 0x1A;
constexpr uint8_t kBlink = 0x1B;
constexpr uint8_t kFirstCharacter = 0x20;
constexpr size_t kLongestRun = 256;    // a run's count byte holds the length less one
constexpr size_t kShortestRepeat = 4;  // a repeat takes three bytes
constexpr uint8_t kBlinkBit = 0x80;

// Splits only on '\n' and drops one trailing '\r' per line, so "a\r\nb\n" gives {"a", "b"}. A
// final newline adds no empty line after it, but "a\n\n" gives {"a", ""}. An empty source gives no
// lines.
std::vector<std::string_view> splitLines(std::string_view s) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at < s.size()) {
    size_t end = s.find('\n', at);
    if (end == std::string_view::npos) end = s.size();
    std::string_view line = s.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    at = end + 1;
  }
  return out;
}

// UTF-8 characters of a line; nullopt when the bytes are not UTF-8.
std::optional<std::vector<char32_t>> decodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F, extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F, extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07, extra = 3;
    } else {
      return std::nullopt;
    }
    // Each continuation byte adds six bits: C3 A9 starts with c = 3, then (3 << 6) | 29h = E9h. A
    // sequence cut short by the end of the line, or followed by a byte that is not 10xxxxxx, fails
    // the whole line.
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size()) return std::nullopt;
      const auto cont = static_cast<uint8_t>(s[i + k]);
      if ((cont & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (cont & 0x3F);
    }
    out.push_back(c);
    i += 1 + extra;
  }
  return out;
}

// Takes exactly two digits of either case, so "1E" gives 1 * 16 + 14 = 30. "1G" and "7" both fail.
std::optional<uint8_t> hexByte(std::string_view s) {
  if (s.size() != 2) return std::nullopt;
  int v = 0;
  for (char c : s) {
    v *= 16;
    if (c >= '0' && c <= '9') {
      v += c - '0';
    } else if (c >= 'A' && c <= 'F') {
      v += c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      v += c - 'a' + 10;
    } else {
      return std::nullopt;
    }
  }
  return static_cast<uint8_t>(v);
}

// Words are separated by spaces only, so a tab stays inside a word. A '#' at the start of a word
// ends the line: "colour X 1E # note" gives three words, while "a#b" stays one word.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at >= line.size() || line[at] == '#') break;
    size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    out.push_back(line.substr(at, end - at));
    at = end;
  }
  return out;
}

}  // namespace

ParseResult parsePicture(std::string_view source) {
  ParseResult result;
  // Indexed by the key's ASCII code; keys with no entry hold nullopt. The digits start as '3' ->
  // 33h and so on, and a later colour line may replace them.
  std::array<std::optional<uint8_t>, 128> legend{};
  for (int i = 1; i <= 7; ++i) legend['0' + i] = static_cast<uint8_t>(i * 0x11);
  std::optional<uint8_t> default_colour;
  std::vector<std::string_view> text, colours;
  size_t first_text_line = 0;  // where the text section begins in the file
  enum class Section { kHeader, kText, kColours } section = Section::kHeader;
  const std::vector<std::string_view> lines = splitLines(source);
  // Clears the rows so that a failed parse never returns part of a picture, and turns the
  // zero-based index n into a one-based line number.
  auto fail = [&](size_t n, std::string_view why) {
    result.lines.clear();
    result.error = "line " + std::to_string(n + 1) + ": " + std::string(why);
    return result;
  };
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string_view line = lines[n];
    // Inside the text section every line is text, blank and '#' lines included, until a line that
    // is exactly "colours" (its '\r' already removed).
    if (section == Section::kText && line != "colours") {
      text.push_back(line);
      continue;
    }
    // Everything after "colours" is colour data, so that section must come last and can hold no
    // keywords.
    if (section == Section::kColours) {
      colours.push_back(line);
      continue;
    }
    const std::vector<std::string_view> w = words(line);
    // Blank and comment-only lines in the header are skipped.
    if (w.empty()) continue;
    if (w[0] == "colour" && w.size() == 3 && w[1].size() == 1 &&
        static_cast<uint8_t>(w[1][0]) < 128) {
      const std::optional<uint8_t> a = hexByte(w[2]);
      if (!a) return fail(n, "the colour is not two hexadecimal digits");
      legend[static_cast<uint8_t>(w[1][0])] = *a;
    } else if (w[0] == "default" && w.size() == 2 && w[1].size() == 1) {
      const auto key = static_cast<uint8_t>(w[1][0]);
      // The key must already be in the legend at this point, so a default line has to follow the
      // colour line it names. The digits 1-7 qualify without one.
      if (key >= 128 || !legend[key]) return fail(n, "the default colour is not in the legend");
      default_colour = key;
    } else if (w[0] == "text" && w.size() == 1 && section == Section::kHeader) {
      section = Section::kText;
      first_text_line = n + 1;
    } else if (w[0] == "colours" && w.size() == 1) {
      section = Section::kColours;
    } else {
      return fail(n, "expected colour, default, text or colours");
    }
  }
  if (section == Section::kHeader) return fail(lines.size(), "no text section");
  // Trailing empty lines of the text draw nothing.
  while (!text.empty() && text.back().empty()) text.pop_back();
  // A picture has as many rows as the longer layer. A colour row beyond the text gives cells whose
  // character stays the default space.
  for (size_t r = 0; r < text.size() || r < colours.size(); ++r) {
    const std::optional<std::vector<char32_t>> chars =
        decodeUtf8(r < text.size() ? text[r] : std::string_view{});
    const size_t at = first_text_line + r;  // the text line's place in the file
    if (!chars) return fail(at, "text is not UTF-8");
    std::string_view colour_line = r < colours.size() ? colours[r] : std::string_view{};
    while (!colour_line.empty() && colour_line.back() == ' ') colour_line.remove_suffix(1);
    // Trailing spaces of the colour row are trimmed first so that they do not widen the row. Text
    // "A   " with colours "aaaa" gives 4 cells.
    const size_t width = std::max(chars->size(), colour_line.size());
    std::vector<Cell> row(width);
    for (size_t c = 0; c < width; ++c) {
      if (c < chars->size()) {
        const std::optional<uint8_t> ch = pc::cp437::fromUnicode((*chars)[c]);
        if (!ch) return fail(at, "a character of the text has no code page 437 glyph");
        row[c].ch = *ch;
      }
      // A space in the colour layer, or a cell past its end, takes the default key. With no
      // default, the key is 0 and the cell is refused.
      const uint8_t key = c < colour_line.size() && colour_line[c] != ' '
                              ? static_cast<uint8_t>(colour_line[c])
                              : (default_colour ? *default_colour : 0);
      if (key == 0) return fail(at, "a cell has no colour and the picture no default");
      if (key >= 128 || !legend[key]) return fail(at, "a colour character is not in the legend");
      row[c].attribute = *legend[key];
    }
    result.lines.push_back(std::move(row));
  }
  return result;
}

std::vector<uint8_t> crunch(const PictureLines& lines) {
  std::vector<uint8_t> out;
  // Colour codes are emitted only on change, measured from this starting value. From 00h to
  // attribute 9Ch the output is foreground 0Ch, background 10h + 1 = 11h, then 1Bh because the
  // blink bit differs.
  uint8_t attribute = 0;  // the decoder starts at 00h
  for (size_t r = 0; r < lines.size(); ++r) {
    // Newlines go between rows only, never after the last one. A row with no cells yields just the
    // newline.
    if (r > 0) out.push_back(kNewLine);
    const std::vector<Cell>& row = lines[r];
    for (size_t c = 0; c < row.size();) {
      const Cell cell = row[c];
      if ((cell.attribute & 0x0F) != (attribute & 0x0F)) out.push_back(cell.attribute & 0x0F);
      if ((cell.attribute & 0x70) != (attribute & 0x70)) {
        out.push_back(static_cast<uint8_t>(kBackgroundCodes + ((cell.attribute >> 4) & 0x07)));
      }
      if ((cell.attribute & kBlinkBit) != (attribute & kBlinkBit)) out.push_back(kBlink);
      attribute = cell.attribute;
      size_t run = 1;
      while (c + run < row.size() && run < kLongestRun && row[c + run] == cell) ++run;
      // Two or more spaces take two bytes; a single space is written as itself.
      if (cell.ch == ' ' && run >= 2) {
        out.push_back(kSpaces);
        out.push_back(static_cast<uint8_t>(run - 1));
      } else if (run >= kShortestRepeat || cell.ch < kFirstCharacter) {
        out.push_back(kRepeat);
        out.push_back(static_cast<uint8_t>(run - 1));
        out.push_back(cell.ch);
      } else {
        out.insert(out.end(), run, cell.ch);
      }
      c += run;
    }
  }
  return out;
}

// '_' and '-' are dropped and the next character is uppercased, as is the first. Other characters
// are kept: "defaults_page1" gives "kDefaultsPage1".
std::string variableName(std::string_view file_stem) {
  std::string out = "k";
  bool upper = true;
  for (char ch : file_stem) {
    if (ch == '_' || ch == '-') {
      upper = true;
      continue;
    }
    out += upper && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    upper = false;
  }
  return out;
}

}  // namespace mkpictures
