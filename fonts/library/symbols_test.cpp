/*
 * Tests symbol drawing, grid encoding, saving and deletion against a real library state. FontBench
 * builds a one-font library from a TestFont inside a machine process, runs a test body there, and
 * copies the header, data, directory size and changed flag into an Outcome once the program ends.
 * Bodies write screen cells directly with PutCell, PutRows or PutCells and read them back through
 * the harness. Parameterised cases give input rows or symbol bytes and the exact bytes or screen
 * text expected. The random test checks that draws read nothing past the data and write nothing
 * outside the 80 x 25 screen.
 */
#include "fonts/library/symbols.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fonts/console/kit.h"
#include "platform/harness/harness.h"
#include "platform/machine/process.h"

namespace oxfonts {
namespace {

using Bytes = std::vector<uint8_t>;

// A current font built byte by byte: symbols appended in order, offsets naming them.
struct TestFont {
  // Font type handed to NewFontHeader; a brace initialiser like {kColorFont} sets only this field
  // and leaves the font empty.
  uint8_t type = kBlockFont;
  Bytes data;
  // Character to signed offset into data; characters absent here keep whatever NewFontHeader gave
  // them.
  std::map<uint8_t, int16_t> offsets;

  // The offset is the data size before the append, so the first symbol added sits at 0 and, with
  // five-byte symbols, the next ones at 5 and 10.
  TestFont& add(uint8_t c, const Bytes& symbol) {
    offsets[c] = static_cast<int16_t>(data.size());
    data.insert(data.end(), symbol.begin(), symbol.end());
    return *this;
  }
  // Uses at(), so `with` must already have an offset; both characters then name the same bytes,
  // which DeleteSymbol and SaveSymbol must keep for the other one.
  TestFont& share(uint8_t c, uint8_t with) {
    offsets[c] = offsets.at(with);
    return *this;
  }
  // Sets any offset, including one inside another symbol or outside the data, for cases that add()
  // cannot produce.
  TestFont& point(uint8_t c, int16_t offset) {
    offsets[c] = offset;
    return *this;
  }
};

// The library state as the body left it.
struct Outcome {
  // Copied from the library after the body returns, so its offsets and data size are the ones the
  // body left.
  FontHeader header{};
  Bytes data;
  // Data size of directory entry 1, compared with the header's size to show that both were
  // updated.
  uint16_t entry_size = 0;
  bool changed = false;
  int16_t offset(uint8_t c) const { return header.offset(c); }
};

// OXFONTS's library state on a fresh machine with `font` loaded as font 1; `body` runs inside
// the program, where the screen and the keyboard are the machine's.
class FontBench {
 public:
  // Stores the font and body, then starts the program. Start returns while the program still waits
  // for a key, so outcome() is complete only once harness().running() is false.
  void start(const TestFont& font, std::function<void(Library&)> body) {
    font_ = font;
    body_ = std::move(body);
    h_.start(pc::Program{"SYMBOLS", 0x20000, [this](pc::Process& p) { return run(p); }});
  }
  pc::Harness& harness() { return h_; }
  const Outcome& outcome() const { return outcome_; }

 private:
  // Lays out the library as a loaded font 1 would look: header offsets and data size, directory
  // entry, font count and current font. Only then does it hand over to the body.
  int run(pc::Process& p) {
    auto lib = std::make_unique<Library>(p);
    ConsoleStartup(lib->kit);
    lib->header = NewFontHeader("TEST", font_.type, kDefaultSpacing);
    for (auto [c, offset] : font_.offsets) lib->header.setOffset(c, offset);
    // font_.data must fit into lib->data; bytes behind it keep what the buffer held until a body
    // fills them.
    std::copy(font_.data.begin(), font_.data.end(), lib->data.begin());
    lib->font_count = 1;
    lib->current_font = 1;
    // The entry and the header get the same data size, matching what SetDataSize keeps for them.
    lib->entry(1) = {"TEST", kFirstFontPosition, static_cast<uint16_t>(font_.data.size())};
    lib->header.setDataSize(static_cast<uint16_t>(font_.data.size()));
    body_(*lib);
    outcome_.header = lib->header;
    // Only dataSize() bytes are kept, so anything a body wrote behind the data doesn't appear in
    // o.data.
    outcome_.data.assign(lib->data.begin(), lib->data.begin() + lib->header.dataSize());
    outcome_.entry_size = lib->entry(1).data_size;
    outcome_.changed = lib->changed;
    return 0;
  }

  pc::Harness h_;
  TestFont font_;
  std::function<void(Library&)> body_;
  Outcome outcome_;
};

// Columns and rows count from 1. The cell is two bytes at 2 * ((row - 1) * kScreenColumns + column
// - 1), with the character in the low byte and the attribute in the high one, so (1, 1) is offset
// 0 and (80, 25) is offset 3998. Nothing is clipped, so callers must stay on the screen.
void PutCell(Library& lib, int column, int row, uint8_t ch, uint8_t attribute) {
  lib.kit.machine.memory().write16(
      lib.kit.screen_cells + static_cast<uint16_t>(2 * ((row - 1) * kScreenColumns + column - 1)),
      static_cast<uint16_t>(ch | attribute << 8));
}

// Text rows put straight into the screen cells from (left, top), in attribute 07h.
void PutRows(Library& lib, int left, int top, const std::vector<std::string>& rows) {
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t i = 0; i < rows[r].size(); ++i) {
      PutCell(lib, left + static_cast<int>(i), top + static_cast<int>(r),
              static_cast<uint8_t>(rows[r][i]), attr::kLightGray);
    }
  }
}

// A screen cell as PutCells writes it, so colour grids can carry any attribute, null included.
struct Cell {
  uint8_t ch;
  uint8_t attribute;
};
using CellRows = std::vector<std::vector<Cell>>;

// Rows may differ in length; cells that are not listed keep what ClearScreen left.
void PutCells(Library& lib, int left, int top, const CellRows& rows) {
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t i = 0; i < rows[r].size(); ++i) {
      PutCell(lib, left + static_cast<int>(i), top + static_cast<int>(r), rows[r][i].ch,
              rows[r][i].attribute);
    }
  }
}

// Characters of the screen as bytes, `width` cells from (column, row).
std::string ScreenText(pc::Harness& h, int column, int row, int width) {
  // Reads characters only; tests that need attributes check them with attrAt.
  std::string s;
  for (int i = 0; i < width; ++i) s += static_cast<char>(h.charAt(column + i, row));
  return s;
}

// Sets a full-screen window and the light gray attribute, so tests start from blank 07h cells and
// block cells drawn later take light gray unless a test sets another attribute.
void ClearScreen(Library& lib) {
  lib.kit.console.setAttribute(attr::kLightGray);
  lib.kit.console.window(1, 1, kScreenColumns, kScreenRows);
  lib.kit.console.clearScreen();
}

// --- Encoding grids ----------------------------------------------------------------------------

struct TextGridCase {
  const char* name;
  uint8_t type;
  std::vector<std::string> rows;
  // Bytes EncodeGrid must return: width, height, rows split by 0x0D and ended by 0x00, as the
  // cases show; empty when the grid shows nothing.
  Bytes encoded;
};

class EncodeTextGrid : public ::testing::TestWithParam<TextGridCase> {};

// Rows are written in 07h at the editor's grid place and the full grid size is encoded, so cells
// beyond the given rows are the cleared blanks.
TEST_P(EncodeTextGrid, StoresTheRowsAsTheFormatWantsThem) {
  const TextGridCase& c = GetParam();
  FontBench bench;
  Bytes encoded;
  bench.start({c.type}, [&](Library& lib) {
    ClearScreen(lib);
    PutRows(lib, kGridLeft, kGridTop, c.rows);
    encoded = EncodeGrid(lib, kGridLeft, kGridTop, kGridWidth, kGridHeight);
  });
  EXPECT_EQ(encoded, c.encoded);
}

// In the first case the widest row has 2 cells and the blank bottom row is dropped, giving 2, 2,
// 'A', 'B', a line end, 'C' and the terminator. Height counts the rows above the first marked one:
// 1 for "AB" over "&C", 0 when the first row is marked. A mark anywhere in a row moves to its end.
// Blanks left of text stay and trailing ones go. A 0x00 or 0x0D shown on the screen becomes a
// blank, so it cannot end a row or the symbol early.
INSTANTIATE_TEST_SUITE_P(
    Grids, EncodeTextGrid,
    ::testing::Values(
        TextGridCase{"BlankBottomRowIsDropped",
                     kBlockFont,
                     {"AB", "C", ""},
                     {2, 2, 'A', 'B', 0x0D, 'C', 0x00}},
        TextGridCase{"DescenderMarkAnywhereInARowMarksIt",
                     kBlockFont,
                     {"AB", "&C"},
                     {2, 1, 'A', 'B', 0x0D, 'C', 0x26, 0x00}},
        TextGridCase{"FirstRowDescenderGivesHeightZero",
                     kBlockFont,
                     {"A&", "B"},
                     {1, 0, 'A', 0x26, 0x0D, 'B', 0x26, 0x00}},
        TextGridCase{"EmptyTopRowAndLeftBlanksAreKept",
                     kBlockFont,
                     {"", "  A  "},
                     {3, 2, 0x0D, ' ', ' ', 'A', 0x00}},
        TextGridCase{
            "ShownSolidSpaceIsStoredAsSolidSpace", kBlockFont, {"A\xF7"}, {2, 1, 'A', 0xFF, 0x00}},
        TextGridCase{
            "RowWithOnlyTheMarkAtTheBottomIsNotStored", kBlockFont, {"A", "&"}, {1, 1, 'A', 0x00}},
        TextGridCase{"GridShowingNothingEncodesToNothing", kBlockFont, {"   ", "&"}, {}},
        TextGridCase{"TerminatorAndLineEndCharactersAreStoredAsBlanks",
                     kBlockFont,
                     {std::string("A\0B\x0D", 4)},
                     {3, 1, 'A', ' ', 'B', 0x00}},
        TextGridCase{"OutlineCharactersBecomeOutlineCodes",
                     kOutlineFont,
                     {"\xCD\xC9"
                      "A\xF7"},
                     {4, 1, 'A', '@', '@', 'O', 0x00}},
        TextGridCase{"OutlineTrailingBlanksAreDroppedBeforeCoding",
                     kOutlineFont,
                     {"\xBA  "},
                     {1, 1, 'D', 0x00}}),
    [](const auto& test) { return std::string(test.param.name); });

struct ColorGridCase {
  const char* name;
  CellRows rows;
  Bytes encoded;
};

class EncodeColorGrid : public ::testing::TestWithParam<ColorGridCase> {};

// The colour font stores each cell as a character then an attribute, so a row's bytes are twice
// its cell count.
TEST_P(EncodeColorGrid, StoresCharacterAndAttributePairs) {
  const ColorGridCase& c = GetParam();
  FontBench bench;
  Bytes encoded;
  bench.start({kColorFont}, [&](Library& lib) {
    ClearScreen(lib);
    PutCells(lib, kGridLeft, kGridTop, c.rows);
    encoded = EncodeGrid(lib, kGridLeft, kGridTop, kGridWidth, kGridHeight);
  });
  EXPECT_EQ(encoded, c.encoded);
}

// Attribute bytes pass through as they are, even 0x26 or 0x0D, since only the character of a pair
// is read as format. A null attribute is stored as 08h. A trailing blank is dropped on a black
// background whatever its foreground, as with 8Ch, but kept on 10h.
INSTANTIATE_TEST_SUITE_P(
    Grids, EncodeColorGrid,
    ::testing::Values(
        ColorGridCase{"NullAttributeIsStoredAs08", {{{'A', 0x00}}}, {1, 1, 'A', 0x08, 0x00}},
        ColorGridCase{"TrailingBlankOnBlueIsKept",
                      {{{'A', 0x07}, {' ', 0x10}}},
                      {2, 1, 'A', 0x07, ' ', 0x10, 0x00}},
        ColorGridCase{"TrailingBlankOnBlackIsDroppedWhateverItsForeground",
                      {{{'A', 0x07}, {' ', 0x8C}}},
                      {1, 1, 'A', 0x07, 0x00}},
        ColorGridCase{"MarkLeavesWithItsAttributeAndAttributesMayLookLikeMarks",
                      {{{'&', 0x1E}, {'A', 0x0D}}, {{'B', 0x26}}},
                      {1, 0, 'A', 0x0D, 0x26, 0x0D, 'B', 0x26, 0x26, 0x00}}),
    [](const auto& test) { return std::string(test.param.name); });

// --- Drawing stored symbols ---------------------------------------------------------------------

struct DrawCase {
  const char* name;
  uint8_t type;
  Bytes symbol;
  int limit;
  bool marks;
  std::vector<std::string> rows;  // characters from the top-left cell on
};

class DrawStoredSymbol : public ::testing::TestWithParam<DrawCase> {};

// Draws 'A' at (10, 3) and compares six cells of each expected row, so cells the symbol leaves
// blank must stay blank.
TEST_P(DrawStoredSymbol, ShowsTheCellsOfEachRow) {
  const DrawCase& c = GetParam();
  FontBench bench;
  TestFont font{c.type};
  font.add('A', c.symbol);
  // Bytes behind the data that a careless reader would show.
  bench.start(font, [&](Library& lib) {
    std::fill(lib.data.begin() + font.data.size(), lib.data.end(), 'X');
    ClearScreen(lib);
    DrawSymbol(lib, 'A', 10, 3, c.limit, c.marks);
  });
  for (size_t r = 0; r < c.rows.size(); ++r) {
    EXPECT_EQ(ScreenText(bench.harness(), 10, 3 + static_cast<int>(r), 6), c.rows[r])
        << "row " << r;
  }
}

// In the limit case row one holds five colour pairs. With a limit of 3, A, B and C are drawn and
// the D and E pairs are skipped whole, so D's attribute 0Dh is not read as a line end and F starts
// row two. The unterminated cases stop at the data's end instead of reading the X bytes behind it.
INSTANTIATE_TEST_SUITE_P(
    Symbols, DrawStoredSymbol,
    ::testing::Values(DrawCase{"DescenderRowsEndInTheMarkWhenMarksAreShown",
                               kBlockFont,
                               {2, 1, 'A', 'B', 0x0D, 'C', 0x26, 0x00},
                               kNoCellLimit,
                               true,
                               {"AB    ", "C&    "}},
                      DrawCase{"DescenderMarkIsHiddenInView",
                               kBlockFont,
                               {2, 1, 'A', 'B', 0x0D, 'C', 0x26, 0x00},
                               kNoCellLimit,
                               false,
                               {"AB    ", "C     "}},
                      DrawCase{"FirstRowDescenderWithHeightZeroDrawsAllRows",
                               kBlockFont,
                               {1, 0, 'A', 0x26, 0x0D, 'B', 0x26, 0x00},
                               kNoCellLimit,
                               true,
                               {"A&    ", "B&    "}},
                      DrawCase{"SolidSpaceShowsAsF7WithMarks",
                               kBlockFont,
                               {2, 1, 'A', 0xFF, 0x00},
                               kNoCellLimit,
                               true,
                               {"A\xF7    "}},
                      DrawCase{"SolidSpaceShowsAsItselfInView",
                               kBlockFont,
                               {2, 1, 'A', 0xFF, 0x00},
                               kNoCellLimit,
                               false,
                               {"A\xFF    "}},
                      DrawCase{
                          "LimitSkipsWholeColorCellsAndTheNextRowStartsRight",
                          kColorFont,
                          {5, 2, 'A', 1, 'B', 2, 'C', 3, 'D', 0x0D, 'E', 0x26, 0x0D, 'F', 6, 0x00},
                          3,
                          true,
                          {"ABC   ", "F     "}},
                      DrawCase{"LimitLeavesNoRoomForTheMark",
                               kBlockFont,
                               {3, 0, 'A', 'B', 'C', 0x26, 0x00},
                               3,
                               true,
                               {"ABC   "}},
                      DrawCase{"OutlineCodesShowAsLineCharactersAndStrangeCodesAsBlanks",
                               kOutlineFont,
                               {3, 1, 'A', 'O', '@', 'H', 0x0D, 'Z', 'D', 0x00},
                               kNoCellLimit,
                               false,
                               {"\xCD\xFF \xBF  ", " \xBA    "}},
                      DrawCase{"UnterminatedSymbolEndsWithTheData",
                               kBlockFont,
                               {2, 1, 'A', 'B'},
                               kNoCellLimit,
                               true,
                               {"AB    ", "      "}},
                      DrawCase{"ColorCellWithoutItsAttributeAtTheDataEndIsNotDrawn",
                               kColorFont,
                               {2, 1, 'A', 0x1E, 'B'},
                               kNoCellLimit,
                               true,
                               {"A     "}}),
    [](const auto& test) { return std::string(test.param.name); });

// Colour cells set their own attributes and the descender mark is drawn in white whatever the
// current attribute. Block cells take the light blue set before drawing.
TEST(DrawSymbol, ColorCellsTakeTheirOwnAttributesAndOthersTheCurrentOne) {
  FontBench color;
  color.start(TestFont{kColorFont}.add('A', {2, 1, 'A', 0x0D, 'B', 0x9E, 0x26, 0x00}),
              [](Library& lib) {
                ClearScreen(lib);
                lib.kit.console.setAttribute(attr::kLightBlue);
                DrawSymbol(lib, 'A', 1, 1, kNoCellLimit, true);
              });
  EXPECT_EQ(color.harness().attrAt(1, 1), 0x0D);
  EXPECT_EQ(color.harness().attrAt(2, 1), 0x9E);
  EXPECT_EQ(color.harness().attrAt(3, 1), attr::kWhite) << "the mark";
  EXPECT_EQ(color.harness().charAt(3, 1), '&');

  FontBench block;
  block.start(TestFont{kBlockFont}.add('A', {2, 1, 'A', 'B', 0x00}), [](Library& lib) {
    ClearScreen(lib);
    lib.kit.console.setAttribute(attr::kLightBlue);
    DrawSymbol(lib, 'A', 1, 1, kNoCellLimit, true);
  });
  EXPECT_EQ(block.harness().attrAt(1, 1), attr::kLightBlue);
  EXPECT_EQ(block.harness().attrAt(2, 1), attr::kLightBlue);
}

TEST(DrawSymbol, CellsOffTheScreenAreNotDrawnAnywhere) {
  FontBench bench;
  TestFont font;
  font.add('A', {5, 3, 'A', 'B', 'C', 'D', 'E', 0x0D, 'F', 'G', 'H', 'I', 'J', 0x0D, 'K', 0x00});
  std::vector<uint8_t> page_behind;
  bench.start(font, [&](Library& lib) {
    ClearScreen(lib);
    // The 5 x 3 symbol at (78, 24) has its first two rows clipped to three columns; its third row
    // would be row 26, below the screen.
    DrawSymbol(lib, 'A', 78, 24, kNoCellLimit, true);
    // Starting at column -2, the first three columns of each row fall left of the screen, so D and
    // E land in columns 1 and 2.
    DrawSymbol(lib, 'A', -2, 1, kNoCellLimit, true);
    // These are the 400 bytes right after the 4000 bytes of the 80 x 25 screen's cells; a 'K'
    // there would mean row 26 was written into memory.
    page_behind = lib.kit.machine.memory().bytes(lib.kit.screen_cells + 4000, 400);
  });
  pc::Harness& h = bench.harness();
  EXPECT_EQ(ScreenText(h, 78, 24, 3), "ABC");
  EXPECT_EQ(ScreenText(h, 78, 25, 3), "FGH");
  EXPECT_EQ(ScreenText(h, 1, 25, 3), "   ") << "no wrap into the next row";
  EXPECT_EQ(ScreenText(h, 1, 1, 4), "DE  ") << "columns left of the screen are skipped";
  EXPECT_EQ(ScreenText(h, 1, 2, 4), "IJ  ");
  for (uint8_t b : page_behind) EXPECT_NE(b, 'K');
}

TEST(DrawSymbol, UndefinedAndOutOfDataOffsetsDrawNothing) {
  FontBench bench;
  TestFont font;
  font.add('A', {1, 1, 'A', 0x00});
  font.offsets['B'] = 400;  // beyond the data
  font.offsets['C'] = -7;
  uint8_t widths[3] = {};
  bench.start(font, [&](Library& lib) {
    // Fills from index 4, right after A's four bytes, so a draw that read past the data would show
    // X.
    std::fill(lib.data.begin() + 4, lib.data.end(), 'X');
    ClearScreen(lib);
    // B points past the data, C before it and D has no offset; all three must leave the screen
    // untouched.
    for (uint8_t c : {'B', 'C', 'D'}) DrawSymbol(lib, c, 1, 1, kNoCellLimit, true);
    widths[0] = SymbolWidth(lib, 'B');
    widths[1] = SymbolWidth(lib, 'C');
    widths[2] = SymbolWidth(lib, 'A');
  });
  // The whole screen as text: 25 empty rows.
  EXPECT_EQ(bench.harness().screen(), std::string(25, '\n'));
  EXPECT_EQ(widths[0], 0);
  EXPECT_EQ(widths[1], 0);
  EXPECT_EQ(widths[2], 1);
}

// Fonts of random bytes, drawn without a check at places on and off the screen: nothing behind
// the data is shown and no cell outside the screen is written.
TEST(DrawSymbol, RandomDataNeverReachesPastTheDataOrTheScreen) {
  constexpr uint8_t kBehind = 0xFE;  // fills the buffer behind the data; never in the data
  std::mt19937 random(42);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TestFont font{static_cast<uint8_t>(pick(0, 3))};
    // The pool mixes format bytes such as 0x00, 0x0D, 0x26 and 0xFF with other bytes, so random
    // data meets terminators, line ends and marks in any order.
    const uint8_t bytes[] = {0x00, 0x0D, 0x26, 0xFF, 'x', 0x40, 0x4F, 0x13};
    for (int n = pick(0, 600); n > 0; --n) font.data.push_back(bytes[pick(0, 7)]);
    // Offsets run from -3 to three past the data's end, so some lie before or behind the data and
    // others land inside symbols.
    for (int c = kFirstSymbol; c <= kLastSymbol; ++c) {
      font.offsets[static_cast<uint8_t>(c)] =
          static_cast<int16_t>(pick(-3, static_cast<int>(font.data.size()) + 3));
    }
    FontBench bench;
    Bytes around_before, around_after;
    bench.start(font, [&](Library& lib) {
      // Filling with kBehind after the data means any cell showing 0xFE came from a read past the
      // data.
      std::fill(lib.data.begin() + font.data.size(), lib.data.end(), kBehind);
      ClearScreen(lib);
      pc::Memory& memory = lib.kit.machine.memory();
      // These are the 4000 bytes directly behind the screen's cells; equal snapshots before and
      // after mean no draw wrote below row 25.
      around_before = memory.bytes(lib.kit.screen_cells + 4000, 4000);
      for (int c = kFirstSymbol; c <= kLastSymbol; ++c) {
        // Columns -40 to 100 and rows -30 to 40 reach past every screen edge. The limit is either
        // none or 0 to 40, and marks are on or off at random.
        DrawSymbol(lib, static_cast<uint8_t>(c), pick(-40, 100), pick(-30, 40),
                   pick(0, 1) ? kNoCellLimit : pick(0, 40), pick(0, 1) == 1);
      }
      around_after = memory.bytes(lib.kit.screen_cells + 4000, 4000);
    });
    EXPECT_EQ(around_after, around_before);
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        // Attributes are checked too, since colour fonts take attributes from the data.
        ASSERT_NE(bench.harness().charAt(column, row), kBehind);
        ASSERT_NE(bench.harness().attrAt(column, row), kBehind);
      }
    }
  }
}

// What the symbol editor shows is what is stored: drawn with marks into the grid and encoded
// again, every kind of symbol gives back its own bytes.
struct RoundTripCase {
  const char* name;
  uint8_t type;
  Bytes symbol;
};

class GridRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Drawing with the grid width as limit and marks on, then encoding the same grid, must give back
// the stored bytes. So the marks, solid space and outline codes that are drawn must be exactly
// those the encoder reads.
TEST_P(GridRoundTrip, DrawnSymbolEncodesToItsOwnBytes) {
  const RoundTripCase& c = GetParam();
  FontBench bench;
  Bytes encoded;
  bench.start(TestFont{c.type}.add('A', c.symbol), [&](Library& lib) {
    ClearScreen(lib);
    DrawSymbol(lib, 'A', kGridLeft, kGridTop, kGridWidth, true);
    encoded = EncodeGrid(lib, kGridLeft, kGridTop, kGridWidth, kGridHeight);
  });
  EXPECT_EQ(encoded, c.symbol);
}

// The colour case carries attributes 0Dh, 10h on a trailing blank, 26h and 08h, which must survive
// as attributes. The outline case uses each of the sixteen codes '@' to 'O' once, hence width 16.
INSTANTIATE_TEST_SUITE_P(
    Symbols, GridRoundTrip,
    ::testing::Values(RoundTripCase{"BlockWithDescendersAndSolidSpace",
                                    kBlockFont,
                                    {3, 3, 0x0D, ' ', 0xFF, 'x', 0x0D, 0xDB, 0x0D, 'y', 0x26, 0x0D,
                                     0x26, 0x0D, 'z', 0x26, 0x00}},
                      RoundTripCase{
                          "ColorWithAttributesThatLookLikeBytesOfTheFormat",
                          kColorFont,
                          {3, 1, 'A', 0x0D, ' ', 0x10, 0xFF, 0x26, 0x0D, 'B', 0x08, 0x26, 0x00}},
                      RoundTripCase{"OutlineWithEveryCode",
                                    kOutlineFont,
                                    {16, 1, '@', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J',
                                     'K', 'L', 'M', 'N', 'O', 0x00}}),
    [](const auto& test) { return std::string(test.param.name); });

// --- Saving and deleting ------------------------------------------------------------------------

// A, B and C of five bytes each, back to back.
TestFont ThreeSymbols() {
  // Each symbol is width 2, height 1, two characters and the terminator, so A, B and C sit at 0, 5
  // and 10.
  TestFont font;
  font.add('A', {2, 1, 'A', 'a', 0x00});
  font.add('B', {2, 1, 'B', 'b', 0x00});
  font.add('C', {2, 1, 'C', 'c', 0x00});
  return font;
}

TEST(SaveSymbol, ChangedSymbolMovesToTheEndAndTheOthersMoveDown) {
  FontBench bench;
  bool stored = false;
  bench.start(ThreeSymbols(), [&](Library& lib) {
    ClearScreen(lib);
    PutRows(lib, kGridLeft, kGridTop, {"XYZ"});
    stored = SaveSymbol(lib, 'A', kGridLeft, kGridTop, kGridWidth, kGridHeight);
  });
  const Outcome& o = bench.outcome();
  EXPECT_TRUE(stored);
  // The old A at 0 goes and B and C move down to 0 and 5. The new six-byte 'XYZ' symbol is
  // appended at 10, making 16 bytes.
  EXPECT_EQ(o.data, (Bytes{2, 1, 'B', 'b', 0, 2, 1, 'C', 'c', 0, 3, 1, 'X', 'Y', 'Z', 0}));
  EXPECT_EQ(o.offset('B'), 0);
  EXPECT_EQ(o.offset('C'), 5);
  EXPECT_EQ(o.offset('A'), 10);
  EXPECT_EQ(o.entry_size, 16);
  EXPECT_TRUE(o.changed);
}

TEST(SaveSymbol, EmptyGridDeletesTheSymbol) {
  FontBench bench;
  bench.start(ThreeSymbols(), [&](Library& lib) {
    ClearScreen(lib);
    // A cleared grid encodes to nothing, so saving B deletes it and C drops from 10 to 5.
    SaveSymbol(lib, 'B', kGridLeft, kGridTop, kGridWidth, kGridHeight);
  });
  const Outcome& o = bench.outcome();
  EXPECT_EQ(o.offset('B'), kNoSymbol);
  EXPECT_EQ(o.data, (Bytes{2, 1, 'A', 'a', 0, 2, 1, 'C', 'c', 0}));
  EXPECT_EQ(o.offset('C'), 5);
}

TEST(SaveSymbol, SavingASharedSymbolGivesItBytesOfItsOwn) {
  FontBench bench;
  // 'a' shares A's bytes at offset 0. Saving A must not overwrite them, so the new 'Q' symbol is
  // appended at 15 and nothing is removed.
  bench.start(ThreeSymbols().share('a', 'A'), [&](Library& lib) {
    ClearScreen(lib);
    PutRows(lib, kGridLeft, kGridTop, {"Q"});
    SaveSymbol(lib, 'A', kGridLeft, kGridTop, kGridWidth, kGridHeight);
  });
  const Outcome& o = bench.outcome();
  EXPECT_EQ(o.offset('a'), 0) << "the copy keeps the old bytes";
  EXPECT_EQ(o.offset('A'), 15);
  EXPECT_EQ(o.data, (Bytes{2, 1, 'A', 'a', 0, 2, 1, 'B', 'b', 0, 2, 1, 'C', 'c', 0, 1, 1, 'Q', 0}));
}

// Symbols of 375 bytes for '!' to 'x', 33000 bytes in all: the last one starts at 32625, and
// the next would start past 32767, the last offset the signed table can hold.
TestFont FullFont() {
  TestFont font;
  // Each symbol is width 1, height 1, 372 'x' cells and a terminator. The loop stops once the data
  // reaches 33000 bytes, after 88 symbols.
  for (uint8_t c = kFirstSymbol; font.data.size() < 33000; ++c) {
    Bytes symbol(kMaxSymbolLength, 'x');
    symbol[0] = 1;
    symbol[1] = 1;
    symbol.back() = 0;
    font.add(c, symbol);
  }
  return font;
}

TEST(SaveSymbol, SymbolThatDoesNotFitIsRefusedAndTheOldOneStays) {
  FontBench bench;
  TestFont font = FullFont();
  bench.start(font, [&](Library& lib) {
    ClearScreen(lib);
    PutRows(lib, kGridLeft, kGridTop, {"ABC"});
    // 'z' is undefined in the full font; its six-byte symbol would start at 33000, past the room
    // the full font leaves.
    SaveSymbol(lib, 'z', kGridLeft, kGridTop, kGridWidth, kGridHeight);
  });
  pc::Harness& h = bench.harness();
  // The refusal waits for Enter, so the program is still running and outcome() is not yet filled.
  ASSERT_TRUE(h.running()) << "waits for Enter";
  EXPECT_EQ(h.row(1).substr(0, 53), "Symbol will not fit into data buffer.   Press [ENTER]");
  ASSERT_GE(h.tones().size(), 4u);
  EXPECT_EQ(h.tones()[0].hz, 1000u);
  // A space is ignored; only the carriage return ends the wait and lets the body return.
  h.type(" ");
  EXPECT_TRUE(h.running()) << "only Enter goes on";
  h.type("\r");
  ASSERT_FALSE(h.running());
  const Outcome& o = bench.outcome();
  EXPECT_EQ(o.offset('z'), kNoSymbol);
  // After the refusal 'z' stays undefined and the data is unchanged, yet the changed flag is set.
  EXPECT_EQ(o.data, font.data);
  EXPECT_TRUE(o.changed);
}

TEST(SaveSymbol, EmptyGridDeletesEvenInAFullFont) {
  FontBench bench;
  bench.start(FullFont(), [&](Library& lib) {
    ClearScreen(lib);
    SaveSymbol(lib, 'x', kGridLeft, kGridTop, kGridWidth, kGridHeight);
  });
  EXPECT_EQ(bench.outcome().offset('x'), kNoSymbol);
  // Deleting 'x', the last symbol at 32625, shortens the data by its 375 bytes.
  EXPECT_EQ(bench.outcome().data.size(), 32625u);
}

TEST(SaveSymbol, SymbolLongerThanTheLengthLimitIsRefusedAndTheOldOneStays) {
  FontBench bench;
  TestFont font{kColorFont};
  font.add('A', {1, 1, 'A', 0x1E, 0x00});
  bench.start(font, [&](Library& lib) {
    ClearScreen(lib);
    // Every grid cell holds a colour pair, so the encoding runs far beyond the 375-byte limit.
    CellRows full(kGridHeight, std::vector<Cell>(kGridWidth, Cell{'#', 0x1E}));
    PutCells(lib, kGridLeft, kGridTop, full);
    SaveSymbol(lib, 'A', kGridLeft, kGridTop, kGridWidth, kGridHeight);
  });
  pc::Harness& h = bench.harness();
  ASSERT_TRUE(h.running());
  EXPECT_EQ(h.row(1).substr(0, 51), "Symbol will not fit into 375 bytes.   Press [ENTER]");
  h.type("\r");
  const Outcome& o = bench.outcome();
  EXPECT_EQ(o.offset('A'), 0);
  EXPECT_EQ(o.data, font.data);
}

TEST(SaveSymbol, SymbolOfExactlyTheLengthLimitIsStored) {
  FontBench bench;
  bool stored = false;
  bench.start(TestFont{kColorFont}, [&](Library& lib) {
    ClearScreen(lib);
    // 2 + 6 rows of 30 pairs and a line end = 368, then a row of 3 pairs: 375 in all.
    CellRows rows(6, std::vector<Cell>(kGridWidth, Cell{'#', 0x1E}));
    rows.push_back(std::vector<Cell>(3, Cell{'#', 0x1E}));
    PutCells(lib, kGridLeft, kGridTop, rows);
    stored = SaveSymbol(lib, 'A', kGridLeft, kGridTop, kGridWidth, kGridHeight);
  });
  EXPECT_TRUE(stored);
  // The stored symbol is the font's only data, so the data size equals kMaxSymbolLength.
  EXPECT_EQ(bench.outcome().data.size(), kMaxSymbolLength);
}

struct DeleteCase {
  const char* name;
  TestFont font;
  uint8_t deleted;
  Bytes data;
  std::map<uint8_t, int16_t> offsets;
  // Expected changed flag: false when the deleted character had no symbol.
  bool changed;
};

class DeleteStoredSymbol : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteStoredSymbol, FreesBytesNoOtherCharacterNames) {
  const DeleteCase& c = GetParam();
  FontBench bench;
  // No screen set-up is needed, because deletion touches only the header and data.
  bench.start(c.font, [&](Library& lib) { DeleteSymbol(lib, c.deleted); });
  const Outcome& o = bench.outcome();
  EXPECT_EQ(o.data, c.data);
  // The directory entry must follow the new data size.
  EXPECT_EQ(o.entry_size, c.data.size());
  for (auto [ch, offset] : c.offsets) EXPECT_EQ(o.offset(ch), offset) << ch;
  EXPECT_EQ(o.changed, c.changed);
}

// In the mid-symbol case 'b' points at offset 3, inside A, so only 'b' is undefined while A's
// bytes and B at 6 stay. The unterminated B has no terminator, so its removal runs to the data's
// end and leaves 4 bytes.
INSTANTIATE_TEST_SUITE_P(
    Symbols, DeleteStoredSymbol,
    ::testing::Values(
        DeleteCase{"MiddleSymbolLeavesAndTheOffsetsBehindDrop",
                   ThreeSymbols(),
                   'B',
                   {2, 1, 'A', 'a', 0, 2, 1, 'C', 'c', 0},
                   {{'A', 0}, {'B', kNoSymbol}, {'C', 5}},
                   true},
        DeleteCase{"SharedSymbolKeepsItsBytesForTheCopy",
                   ThreeSymbols().share('a', 'A'),
                   'A',
                   ThreeSymbols().data,
                   {{'A', kNoSymbol}, {'a', 0}, {'B', 5}},
                   true},
        DeleteCase{"UndefinedSymbolChangesNothing",
                   ThreeSymbols(),
                   'Z',
                   ThreeSymbols().data,
                   {{'A', 0}, {'Z', kNoSymbol}},
                   false},
        // Kept by the user after the check listed it as affected.
        DeleteCase{
            "OffsetIntoTheMiddleOfAnotherSymbolOnlyUndefinesIt",
            TestFont{}.add('A', {3, 1, 'A', 'B', 'C', 0}).add('B', {1, 1, 'B', 0}).point('b', 3),
            'b',
            {3, 1, 'A', 'B', 'C', 0, 1, 1, 'B', 0},
            {{'A', 0}, {'b', kNoSymbol}, {'B', 6}},
            true},
        DeleteCase{"UnterminatedLastSymbolIsRemovedUpToTheDataEnd",
                   TestFont{}.add('A', {1, 1, 'A', 0}).add('B', {1, 1, 'B', 'B'}),
                   'B',
                   {1, 1, 'A', 0},
                   {{'A', 0}, {'B', kNoSymbol}},
                   true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(RemoveDataBytes, NeverRemovesPastTheDataEnd) {
  FontBench bench;
  // Only five bytes remain behind offset 10, so the 500 asked for are cut to 5 and the size falls
  // from 15 to 10.
  bench.start(ThreeSymbols(), [&](Library& lib) { RemoveDataBytes(lib, 10, 500); });
  const Outcome& o = bench.outcome();
  EXPECT_EQ(o.header.dataSize(), 10);
  EXPECT_EQ(o.entry_size, 10);
  EXPECT_EQ(o.offset('C'), 10) << "offsets at the start stay";
}

}  // namespace
}  // namespace oxfonts
