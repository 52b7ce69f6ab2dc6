/*
 * Checks layout and output against expected results. Test fonts are built with MakeFont, laid out
 * with PreparedFont, WrapText and LayoutLines, and mostly compared as TerminalText without colour,
 * which trims each row after its last visible cell. Other tests check wrapping and colour
 * attributes, and that malformed symbol data draws only what lies inside the data. For the file
 * writers, DecodeAnsi reads an ANSI file back into character and attribute pairs so it can be
 * compared cell by cell with the Canvas, and Le reads SAUCE's little-endian numbers.
 */
#include "tools/oxbanner/layout.h"

#include <gtest/gtest.h>

#include <map>

#include "tools/oxbanner/output.h"
#include "tools/oxbanner/test_banner.h"

namespace oxbanner {
namespace {

using testing::Lines;
using testing::MakeFont;

constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kAmp = 0x26;

// 'A': two rows (AB / C); 'g': one row above the baseline and a descender row; 'x': a solid
// space before the x; 'W': as wide as two A's.
BannerFont BlockFont() {
  return MakeFont(oxfonts::kBlockFont, 1,
                  {{'A', {2, 2, 'A', 'B', kCr, 'C', 0}},
                   {'g', {1, 1, 'g', kCr, 'j', kAmp, 0}},
                   {'x', {2, 1, 0xFF, 'x', 0}},
                   {'W', {5, 1, 'W', 'W', 'W', 'W', 'W', 0}}});
}

// Outline codes: A is the double line, F the double corner, C the single bar, O the solid
// space, 40h the blank.
BannerFont OutlineFont() {
  return MakeFont(oxfonts::kOutlineFont, 0, {{'A', {3, 2, 'A', 'F', 'O', kCr, 0x40, 'C', 0}}});
}

// Uses two blanks between symbols, as the attribute test's five-column row of A, two blanks and B
// shows.
BannerFont ColorFont() {
  return MakeFont(oxfonts::kColorFont, 2,
                  {{'A', {2, 1, '#', 0x1E, 0xFF, 0x40, 0}}, {'B', {1, 1, 'b', 0x0C, 0}}});
}

// Each case lays out text with wrapping off. rows is the expected terminal text, and missing is
// the expected set of skipped characters.
struct LayoutCase {
  const char* what;
  BannerFont (*font)();
  const char* text;
  std::vector<std::string> rows;
  const char* missing;
};

TEST(BannerLayout, PlacesSymbolsAsTheEditorTypesThem) {
  // For "A A", A takes columns 0-1, a blank, the 2-column space gap, another blank, then the next
  // A at column 6. For "A\ng", each banner line is three rows high, so the first line ends in an
  // empty descender row.
  const LayoutCase cases[] = {
      {"one blank between symbols, descender row below",
       BlockFont,
       "AA",
       {"AB AB", "C  C", ""},
       ""},
      {"a short symbol sits on the baseline, its descender hangs",
       BlockFont,
       "Ag",
       {"AB", "C  g", "   j"},
       ""},
      {"a missing character is left out", BlockFont, "A?A", {"AB AB", "C  C", ""}, "?"},
      {"a space is a gap of half a letter, blanks around it",
       BlockFont,
       "A A",
       {"AB    AB", "C     C", ""},
       ""},
      {"the solid space shows as a blank", BlockFont, "xA", {"   AB", " x C", ""}, ""},
      {"a line feed starts a new banner line",
       BlockFont,
       "A\ng",
       {"AB", "C", "", "", "g", "j"},
       ""},
      {"outline codes show as line characters", OutlineFont, "AA", {"═╗ ═╗", " │  │"}, ""},
      {"colour fonts keep their characters", ColorFont, "AB?", {"#   b"}, "?"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    const BannerFont font = c.font();
    const PreparedFont prepared(font);
    std::string missing;
    // Width 0 splits only at line feeds, so each case's text is one banner line per line feed.
    const Canvas canvas = LayoutLines(prepared, WrapText(prepared, c.text, 0), &missing);
    // Rows end at their last visible cell, so the all-blank descender row of "AA" compares as an
    // empty string.
    EXPECT_EQ(TerminalText(canvas, false), Lines(c.rows));
    EXPECT_EQ(missing, c.missing);
  }
}

TEST(BannerLayout, ColourFontCellsKeepTheirAttributes) {
  const BannerFont font = ColorFont();
  const PreparedFont prepared(font);
  // Passes the line directly, skipping WrapText.
  const Canvas canvas = LayoutLines(prepared, {"AB"});
  ASSERT_EQ(canvas.rows.size(), 1u);
  const std::vector<Cell>& row = canvas.rows[0];
  // The row stops at B's column because rows grow only as far as cells are written.
  ASSERT_EQ(row.size(), 5u);  // A (2), two blanks, B
  EXPECT_EQ(row[0].attribute, 0x1E);
  EXPECT_EQ(row[1].attribute, 0x40);  // solid space on red: a red blank
  EXPECT_EQ(row[1].ch, ' ');
  // The blank gap keeps the default, uncoloured cell, so the terminal output resets colour there.
  EXPECT_FALSE(row[2].colored);  // the gap carries no colour
  EXPECT_EQ(row[4].attribute, 0x0C);
  // On the terminal: yellow on blue, then black on red, a reset for the gap, light red.
  EXPECT_EQ(TerminalText(canvas, true),
            "\x1B[0;93;44m#\x1B[0;30;41m \x1B[0m  \x1B[0;91;40mb\x1B[0m\n");
}

TEST(BannerLayout, WrapsWordsLikeFiglet) {
  const BannerFont font = BlockFont();
  const PreparedFont prepared(font);
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"AA AA AA", 0, {"AA AA AA"}},
      {"AA AA AA", 14, {"AA AA", "AA"}},  // a space takes 2 columns and 1 blank
      {"AA AA AA", 13, {"AA", "AA", "AA"}},
      {"AA AA AA", 8, {"AA", "AA", "AA"}},
      {"AAAAAA", 8, {"AAA", "AAA"}},  // a word wider than the line is broken
      {"W A", 5, {"W", "A"}},
      {"A  A\nA", 80, {"A A", "A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WrapText(prepared, c.text, c.width), c.lines);
    // Lines of one character are exempt from the width check, because a lone symbol may be wider
    // than the width.
    for (const std::string& line : WrapText(prepared, c.text, c.width)) {
      if (c.width > 0 && line.size() > 1) {
        EXPECT_LE(LineWidth(prepared, line), c.width);
      }
    }
  }
}

// A bad font must still lay out. Only A's 'x' cell reaches the output, and B does not count as
// defined.
TEST(BannerLayout, HostileSymbolDataStaysInsideTheData) {
  // Offsets past the data, a colour cell without its attribute, no terminator.
  BannerFont font = MakeFont(oxfonts::kColorFont, 1, {{'A', {9, 9, 'x', 0x1F, 'y'}}});
  font.header.setOffset('B', 300);
  font.header.setOffset('C', 3);
  const PreparedFont prepared(font);
  EXPECT_FALSE(prepared.defined('B'));
  const Canvas canvas = LayoutLines(prepared, {"ABC"});
  EXPECT_EQ(TerminalText(canvas, false), "x\n");
}

// A decoder of ANSI art written for this test: SGR sequences, CR LF, and the end-of-file mark.
struct DecodedAnsi {
  std::vector<std::vector<std::pair<uint8_t, uint8_t>>> rows;  // character, attribute
  size_t end_of_file = 0;
};

DecodedAnsi DecodeAnsi(const std::string& bytes) {
  // The PC-to-ANSI colour order is its own inverse, so the same table maps ANSI numbers back to PC
  // ones.
  static const int kPcColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  DecodedAnsi out;
  out.rows.emplace_back();
  int fg = 7, bg = 0;
  bool bold = false, blink = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b == 0x1A) {
      out.end_of_file = i;
      break;
    }
    if (b == 0x1B) {
      // Assumes every escape is a complete CSI sequence ending in 'm', as AnsiFile writes them.
      EXPECT_EQ(bytes[i + 1], '[');
      size_t end = bytes.find('m', i);
      std::string params = bytes.substr(i + 2, end - i - 2);
      size_t p = 0;
      // The <= also parses the last parameter, which has no ';' after it.
      while (p <= params.size()) {
        size_t q = params.find(';', p);
        if (q == std::string::npos) q = params.size();
        int v = std::stoi(params.substr(p, q - p));
        // A reset returns to the PC default of light grey on black, matching kPlainAttribute.
        if (v == 0) fg = 7, bg = 0, bold = false, blink = false;
        if (v == 1) bold = true;
        if (v == 5) blink = true;
        if (v >= 30 && v <= 37) fg = kPcColor[v - 30];
        if (v >= 40 && v <= 47) bg = kPcColor[v - 40];
        p = q + 1;
      }
      i = end;
      continue;
    }
    if (b == '\r') continue;
    if (b == '\n') {
      out.rows.emplace_back();
      continue;
    }
    out.rows.back().push_back(
        {b, static_cast<uint8_t>(fg | (bold ? 8 : 0) | (bg << 4) | (blink ? 0x80 : 0))});
  }
  // The final CR LF opens an empty row, which is dropped so the row count matches the canvas.
  if (out.rows.back().empty()) out.rows.pop_back();
  return out;
}

// Reads little-endian bytes. For example, 05 00 read as 2 bytes gives 5.
uint32_t Le(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
  return v;
}

TEST(BannerFiles, AnsiFileShowsEveryCellInItsColourAndEndsWithSauce) {
  BannerFont font = MakeFont(oxfonts::kColorFont, 1,
                             {{'A', {3, 1, '#', 0x9E, ' ', 0x07, 0xDB, 0x4C, kCr, 'x', 0x0F, 0}},
                              {'g', {1, 0, 'q', 0x02, kAmp, 0}}});
  const PreparedFont prepared(font);
  const Canvas canvas = LayoutLines(prepared, {"Ag"});
  const std::string ans = AnsiFile(canvas, {"Ag title", "me", "20261217"});
  const DecodedAnsi decoded = DecodeAnsi(ans);
  ASSERT_EQ(decoded.rows.size(), canvas.rows.size());
  for (size_t r = 0; r < canvas.rows.size(); ++r) {
    for (size_t x = 0; x < canvas.rows[r].size(); ++x) {
      const Cell& c = canvas.rows[r][x];
      if (c.blank()) continue;  // blanks with no background may be left out or in any colour
      SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(x));
      ASSERT_LT(x, decoded.rows[r].size());
      EXPECT_EQ(decoded.rows[r][x].first, c.ch);
      // Uncoloured cells must come out in the plain attribute, which AnsiFile falls back to.
      EXPECT_EQ(decoded.rows[r][x].second, c.colored ? c.attribute : kPlainAttribute);
    }
  }
  EXPECT_EQ(decoded.rows[0][0], std::make_pair(uint8_t{'#'}, uint8_t{0x9E}));

  // The file is the ANSI text, one end-of-file byte, then the SAUCE record. The file-size field
  // counts only the text before the end-of-file byte.
  ASSERT_EQ(ans.size(), decoded.end_of_file + 1 + sauce::kSize);
  const std::string record = ans.substr(ans.size() - sauce::kSize);
  EXPECT_EQ(record.substr(0, 7), "SAUCE00");
  // The title field is padded with spaces to its 35 bytes.
  EXPECT_EQ(record.substr(sauce::kTitle, 35), "Ag title" + std::string(27, ' '));
  EXPECT_EQ(record.substr(sauce::kDate, 8), "20261217");
  EXPECT_EQ(Le(record, sauce::kFileSize, 4), decoded.end_of_file);
  EXPECT_EQ(record[sauce::kDataType], 1);
  EXPECT_EQ(record[sauce::kFileType], 1);
  // The SAUCE width is the widest canvas row, and the row count is the canvas height.
  EXPECT_EQ(Le(record, sauce::kWidth, 2), 5u);
  EXPECT_EQ(Le(record, sauce::kRows, 2), 3u);
}

TEST(BannerFiles, BinRowsAre160BytesAndTextFilesUseTheChosenCharacterSet) {
  const BannerFont font = OutlineFont();
  const PreparedFont prepared(font);
  const Canvas canvas = LayoutLines(prepared, {"A"});
  const std::string bin = BinFile(canvas);
  // Each row is 160 bytes, one character and one attribute per cell; the outline font is two rows
  // high.
  ASSERT_EQ(bin.size(), 2u * 160);
  EXPECT_EQ(static_cast<uint8_t>(bin[0]), 0xCD);  // ═
  EXPECT_EQ(static_cast<uint8_t>(bin[1]), 0x07);
  EXPECT_EQ(static_cast<uint8_t>(bin[160 + 2]), 0xB3);  // │ in row 2
  // Without UTF-8, the text keeps the raw code page 437 bytes and ends rows with CR LF. With
  // UTF-8, it converts each glyph and ends rows with LF alone.
  EXPECT_EQ(TextFile(canvas, false), "\xCD\xBB\r\n \xB3\r\n");
  EXPECT_EQ(TextFile(canvas, true), "═╗\n │\n");
}

}  // namespace
}  // namespace oxbanner
