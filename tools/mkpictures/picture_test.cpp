// The crunched pictures expand back into exactly the cells their sources describe.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "setup/ui/cells.h"
#include "tools/mkpictures/picture_source.h"

namespace mkpictures {
namespace {

constexpr uint16_t kUntouched = 0xABCD;  // a cell no picture writes

// The cells a picture's lines describe, on an 80-column buffer of untouched cells.
std::vector<uint16_t> expectedCells(const PictureLines& lines, size_t rows) {
  // Cells no line reaches keep kUntouched, so comparing against this buffer also checks that the
  // decoder writes nothing past a line's end. Columns past the screen width are ignored.
  std::vector<uint16_t> cells(rows * oxsetup::kScreenColumns, kUntouched);
  for (size_t r = 0; r < lines.size(); ++r) {
    for (size_t c = 0; c < lines[r].size() && c < oxsetup::kScreenColumns; ++c) {
      // Each cell packs the character in the low byte and the attribute in the high byte.
      cells[r * oxsetup::kScreenColumns + c] =
          static_cast<uint16_t>(lines[r][c].ch | (lines[r][c].attribute << 8));
    }
  }
  return cells;
}

std::vector<uint16_t> decoded(const std::vector<uint8_t>& bytes, size_t rows) {
  std::vector<uint16_t> cells(rows * oxsetup::kScreenColumns, kUntouched);
  // The identity map makes the decoded attributes equal the attributes the picture stores, so they
  // can be compared with the source directly.
  oxsetup::decodeCrunchedScreen(bytes, cells, oxsetup::kIdentityColorMap);
  return cells;
}

TEST(Pictures, EveryPictureSourceDecodesBackToItself) {
  int count = 0;
  // OX_PICTURES_DIR comes from the build. Only files ending in .pic are parsed and counted.
  for (const auto& entry : std::filesystem::directory_iterator(OX_PICTURES_DIR)) {
    if (entry.path().extension() != ".pic") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream source;
    source << in.rdbuf();
    const ParseResult parsed = parsePicture(source.str());
    ASSERT_EQ(parsed.error, "");
    ASSERT_FALSE(parsed.lines.empty());
    for (const auto& line : parsed.lines) EXPECT_LE(line.size(), oxsetup::kScreenColumns);
    // Decodes into 25 rows, a full screen, so any write below the picture's last row also shows up
    // as a mismatch.
    EXPECT_EQ(decoded(crunch(parsed.lines), 25), expectedCells(parsed.lines, 25));
    ++count;
  }
  // A fixed count makes a missing or stray picture file fail the test.
  EXPECT_EQ(count, 12);  // nine colour samples and three label pages
}

TEST(Pictures, CrunchPacksRunsColoursAndBlinkAndDecodesBack) {
  const char* source =
      "colour a 01\n"
      "colour b 9C\n"
      "colour w 4F\n"
      "default a\n"
      "text\n"
      "A   \n"
      "B\n"
      "\n"
      "xxxxxx▓▓ ☺☺☺☺ \n"
      "colours\n"
      "aaaa\n"
      "\n"
      "\n"
      "bbbbbbwwwwwwwwwa\n";
  const ParseResult parsed = parsePicture(source);
  ASSERT_EQ(parsed.error, "");
  const std::vector<uint8_t> bytes = crunch(parsed.lines);
  // The third row has no text and no colours, so it has no cells and only its newline is written.
  // In the last row the text has 14 characters but the colour row has 16, so the text's blank and
  // one cell past it pack as 19h 01h. The sixteenth cell then switches back to the default a.
  const std::vector<uint8_t> expected = {
      0x01, 'A',  0x19, 0x02, 0x18, 'B', 0x18, 0x18,        // A, three spaces, B, an empty line
      0x0C, 0x11, 0x1B, 0x1A, 0x05, 'x',                    // blinking light red on blue: six x
      0x0F, 0x14, 0x1B, 0xB2, 0xB2, ' ', 0x1A, 0x03, 0x01,  // white on red: a glyph below 20h
      0x19, 0x01,                                           // the text's blank and one past it
      0x01, 0x10, ' '};                                     // back to the default colour
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(decoded(bytes, 4), expectedCells(parsed.lines, 4));
}

TEST(Pictures, LongRunsAreSplitAtTheirCountLimit) {
  const PictureLines wide(1, std::vector<Cell>(300, Cell{'=', 0x07}));
  // 300 cells split into 256 + 44, giving the count bytes FFh and 43.
  EXPECT_EQ(crunch(wide), (std::vector<uint8_t>{0x07, 0x1A, 0xFF, '=', 0x1A, 43, '='}));
  PictureLines full(1, std::vector<Cell>(80, Cell{' ', 0x07}));
  full.push_back(std::vector<Cell>(80, Cell{0x10, 0x70}));
  // A full row of 80 spaces packs to 19h 79. The second row's glyph 10h lies below 20h, so it
  // always takes a repeat, under foreground 00h and background code 17h.
  EXPECT_EQ(crunch(full), (std::vector<uint8_t>{0x07, 0x19, 79, 0x18, 0x00, 0x17, 0x1A, 79, 0x10}));
  EXPECT_EQ(decoded(crunch(full), 2), expectedCells(full, 2));
}

TEST(Pictures, SourcesThatBreakTheFormatAreRefusedWithTheLine) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"colour x 1G\ntext\n", "line 1: the colour is not two hexadecimal digits"},
      {"default z\ntext\n", "line 1: the default colour is not in the legend"},
      {"texts\n", "line 1: expected colour, default, text or colours"},
      {"colour x 07\n", "line 2: no text section"},
      {"text\nab\ncolours\n1x\n", "line 2: a colour character is not in the legend"},
      {"text\nab\n", "line 2: a cell has no colour and the picture no default"},
      {"default 1\ntext\n\xE2\x82\xAC\n",
       "line 3: a character of the text has no code page 437 glyph"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const ParseResult parsed = parsePicture(c.source);
    // Every refused source must also leave the rows empty.
    EXPECT_EQ(parsed.error, c.error);
    EXPECT_TRUE(parsed.lines.empty());
  }
}

TEST(Pictures, FileNamesBecomeVariableNames) {
  EXPECT_EQ(variableName("sample_a"), "kSampleA");
  EXPECT_EQ(variableName("defaults_page1"), "kDefaultsPage1");
}

}  // namespace
}  // namespace mkpictures
