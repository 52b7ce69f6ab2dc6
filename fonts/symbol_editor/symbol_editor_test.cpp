/*
 * Tests for the symbol editor. Each test starts the font program in a harness with a library of
 * one font, opens a symbol with Edit, sends keys, and then checks the screen text, the attributes,
 * the cursor, the tones or the library bytes written on Quit. The SymbolEditor fixture builds the
 * block font SHADOW, and the helpers GoTo, Position, GridRow and Padded work in grid columns 1–30
 * and rows 1–12. CellEdits runs one body over a table of single-row edits.
 */
#include "fonts/symbol_editor/symbol_editor.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fonts/symbol_editor/editor_test_support.h"

namespace oxfonts {
namespace {

using namespace oxfonts::testing;
namespace scan = pc::scan;
namespace mod = pc::mod;

// 'A' of three rows: letters, a solid space, and a descender row.
const Bytes kBlockA = {3, 2, 'A', 'B', 'C', 0x0D, 0xFF, 'x', 0x0D, 'y', 0x26, 0x00};

class SymbolEditor : public EditorTest {
 protected:
  // By default 'A' holds kBlockA. Passing {} gives a font with no symbols, so the tests that do so
  // start from an empty grid at (1,1).
  void StartBlock(const std::map<char, Bytes>& symbols = {{'A', kBlockA}}) {
    Start(FontWithSymbols("SHADOW", kBlockFont, symbols));
  }
};

// Walks the whole 25-row screen: rows 1–4 shaded, the frame top on row 5, grid rows 6–17, the
// frame bottom on row 18, rows 19–23 shaded, help on row 24 and status on row 25. With 23 shaded
// columns the frame sits at column 24, cells at 25–54 and the right edge at 55.
TEST_F(SymbolEditor, EntryShowsTheShadedScreenTheFramedGridAndTheStatusLine) {
  StartBlock();
  Edit('A');
  auto shaded = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "░";
    return s;
  };
  auto line = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "─";
    return s;
  };
  // Padded fills the cell text out to the 30 grid columns, so each grid line is 23 + 1 + 30 + 1 +
  // 25 = 80 columns.
  auto grid = [&](const std::string& cells) {
    return shaded(23) + "│" + Padded(cells) + "│" + shaded(25);
  };
  std::string expected;
  for (int r = 1; r <= 4; ++r) expected += shaded(80) + "\n";
  expected += shaded(23) + "┌" + line(30) + "┐" + shaded(25) + "\n";
  expected += grid("ABC") + "\n" + grid("≈x") + "\n" + grid("y&") + "\n";
  for (int r = 4; r <= 12; ++r) expected += grid("") + "\n";
  expected += shaded(23) + "└" + line(30) + "┘" + shaded(25) + "\n";
  for (int r = 19; r <= 23; ++r) expected += shaded(80) + "\n";
  expected += "Press ALT-H for Help\n";
  expected += "( 1, 1)  Color  Text  Ins       Set:1   1=┌ 2=┐ 3=└ 4=┘ 5=─ 6=│ 7=├ 8=┤ 9=┴ 10=┬\n";
  EXPECT_EQ(h->screen(), expected);

  // s shade, f frame, w white (grid and blanks), r position, y yellow, g Ins, b key labels,
  // k key characters.
  std::map<uint8_t, char> legend{{0x08, 's'}, {0x03, 'f'}, {0x0F, 'w'}, {0x0C, 'r'},
                                 {0x0E, 'y'}, {0x0A, 'g'}, {0x1E, 'b'}, {0x1B, 'k'}};
  // attrRow turns each attribute of a screen row into its legend letter.
  EXPECT_EQ(h->attrRow(1, legend), std::string(80, 's'));
  EXPECT_EQ(h->attrRow(5, legend),
            std::string(23, 's') + std::string(32, 'f') + std::string(25, 's'));
  EXPECT_EQ(h->attrRow(6, legend),
            std::string(23, 's') + "f" + std::string(30, 'w') + "f" + std::string(25, 's'));
  EXPECT_EQ(h->attrRow(24, legend), std::string(80, 'y'));
  std::string keys;
  // Keys 1–9 each take four columns: a blank, the digit, '=' and the character. Only the blank
  // before key 1 is yellow. Key 10 has two digits, hence the closing "bbbbk".
  for (int i = 1; i <= 9; ++i) keys += (i == 1 ? "y" : "b") + std::string("bbk");
  EXPECT_EQ(h->attrRow(25, legend),
            "rrrrrrrwwwwwwwwwyyyyggggg" + std::string(13, 'y') + "w" + keys + "bbbbk");
  // Editing starts at the grid's top-left cell, with the cursor shown.
  EXPECT_EQ(h->cursorColumn(), kGridLeft);
  EXPECT_EQ(h->cursorRow(), kGridTop);
  EXPECT_TRUE(h->cursorVisible());
}

// Tab stops are columns 1, 10, 20 and 30. Tab from 30 wraps to 1, and Shift-Tab from 1 wraps to
// 30. Shift-Tab from 10 goes to 1, but from 11 it goes to 10.
TEST_F(SymbolEditor, TabAndShiftTabStopAtTheTens) {
  StartBlock();
  Edit('A');
  struct Stop {
    int from;
    bool shift;
    const char* to;
  } stops[] = {{1, false, "(10, 1)"},  {10, false, "(20, 1)"}, {19, false, "(20, 1)"},
               {20, false, "(30, 1)"}, {30, false, "( 1, 1)"}, {1, true, "(30, 1)"},
               {2, true, "( 1, 1)"},   {10, true, "( 1, 1)"},  {11, true, "(10, 1)"},
               {20, true, "(10, 1)"},  {30, true, "(20, 1)"}};
  for (const Stop& s : stops) {
    SCOPED_TRACE(std::to_string(s.from) + (s.shift ? " Shift-Tab" : " Tab"));
    // Each stop starts from its own column on row 1, so the cases do not depend on each other.
    GoTo(s.from, 1);
    h->press(scan::kTab, s.shift ? mod::kShift : 0);
    EXPECT_EQ(Position(), s.to);
  }
}

// One row-1 edit: the starting column, the keys, the text of grid row 1 afterwards and the status
// position.
struct CellEdit {
  const char* name;
  int column;
  const char* keys;
  const char* row;  // grid row 1 afterwards
  const char* position;
};

// Lets gtest print a parameter by its name instead of its bytes.
void PrintTo(const CellEdit& c, std::ostream* os) {
  *os << c.name;
}

class CellEdits : public SymbolEditor, public ::testing::WithParamInterface<CellEdit> {};

TEST_P(CellEdits, ShiftTheRowAsTheKeySays) {
  const CellEdit& c = GetParam();
  // All 30 columns hold different characters, so any shift or loss of one cell shows in the row.
  StartBlock({{'A', BlockSymbol({"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"})}});
  Edit('A');
  GoTo(c.column, 1);
  // As the expected rows show, '#' removes the cell under the cursor and '@' switches typing to
  // overwrite.
  Keys(c.keys);
  EXPECT_EQ(GridRow(1), Padded(c.row));
  EXPECT_EQ(Position(), c.position);
  // Whatever entered or left column 30, that cell keeps the block font's white.
  EXPECT_EQ(GridAttr(30, 1), attr::kWhite);
}

// At column 30 an insert overwrites the last cell and the cursor stays. Elsewhere an insert pushes
// column 30's cell off the row. Backspace at 30 removes column 29 and steps back, and Del there
// blanks the cell.
INSTANTIATE_TEST_SUITE_P(
    Columns, CellEdits,
    ::testing::Values(
        CellEdit{"BackspaceAtColumn1DoesNothing", 1, "\b", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234",
                 "( 1, 1)"},
        CellEdit{"BackspaceAtColumn2RemovesTheFirstCell", 2, "\b", "BCDEFGHIJKLMNOPQRSTUVWXYZ1234",
                 "( 1, 1)"},
        CellEdit{"BackspaceAtColumn30RemovesColumn29", 30, "\b", "ABCDEFGHIJKLMNOPQRSTUVWXYZ124",
                 "(29, 1)"},
        CellEdit{"DelAtColumn1", 1, "#", "BCDEFGHIJKLMNOPQRSTUVWXYZ1234", "( 1, 1)"},
        CellEdit{"DelAtColumn30BlanksIt", 30, "#", "ABCDEFGHIJKLMNOPQRSTUVWXYZ123", "(30, 1)"},
        CellEdit{"InsertAtColumn1", 1, "x", "xABCDEFGHIJKLMNOPQRSTUVWXYZ123", "( 2, 1)"},
        CellEdit{"InsertAtColumn2", 2, "x", "AxBCDEFGHIJKLMNOPQRSTUVWXYZ123", "( 3, 1)"},
        CellEdit{"InsertAtColumn30OverwritesAndStays", 30, "x", "ABCDEFGHIJKLMNOPQRSTUVWXYZ123x",
                 "(30, 1)"},
        CellEdit{"OverwriteAtColumn1", 1, "@x", "xBCDEFGHIJKLMNOPQRSTUVWXYZ1234", "( 2, 1)"},
        CellEdit{"OverwriteAtColumn30", 30, "@xy", "ABCDEFGHIJKLMNOPQRSTUVWXYZ123y", "(30, 1)"}),
    [](const auto& test) { return std::string(test.param.name); });

// Ctrl-Home goes to the first non-blank cell, and Ctrl-End goes to the column after the last one,
// capped at 30. Row 1 holds "AB" in columns 4–5, so Ctrl-End lands on 6. A row of blanks gives 1
// and 30.
TEST_F(SymbolEditor, CtrlHomeAndCtrlEndFindTheEndsOfTheRow) {
  StartBlock({{'A', BlockSymbol({"   AB", "", "  \xE2\x89\x88", std::string(29, ' ') + "z"})}});
  Edit('A');
  struct Case {
    int row;
    uint8_t key;
    const char* to;
  } cases[] = {
      {1, scan::kHome, "( 4, 1)"}, {1, scan::kEnd, "( 6, 1)"},  // text
      {2, scan::kHome, "( 1, 2)"}, {2, scan::kEnd, "(30, 2)"},  // only blanks
      {3, scan::kHome, "( 3, 3)"}, {3, scan::kEnd, "( 4, 3)"},  // a solid space is not blank
      {4, scan::kHome, "(30, 4)"}, {4, scan::kEnd, "(30, 4)"},  // text in the last column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + (c.key == scan::kHome ? " Ctrl-Home" : " Ctrl-End"));
    // Column 15 lies between the ends of every test row, so both keys have to move.
    GoTo(15, c.row);
    Grey(c.key, mod::kCtrl);
    EXPECT_EQ(Position(), c.to);
  }
}

// The keys run in sequence from (1,1), so each case checks where the one before left the cursor.
// Ctrl-PgDn and Ctrl-PgUp reach the opposite corners.
TEST_F(SymbolEditor, CursorKeysStopAtTheGridEdges) {
  StartBlock();
  Edit('A');
  struct Case {
    uint8_t key;
    uint8_t mods;
    const char* to;
  } cases[] = {{scan::kLeft, 0, "( 1, 1)"},          {scan::kUp, 0, "( 1, 1)"},
               {scan::kEnd, 0, "(30, 1)"},           {scan::kRight, 0, "(30, 1)"},
               {scan::kPgDn, 0, "(30,12)"},          {scan::kDown, 0, "(30,12)"},
               {scan::kHome, 0, "( 1,12)"},          {scan::kPgUp, 0, "( 1, 1)"},
               {scan::kPgDn, mod::kCtrl, "(30,12)"}, {scan::kPgUp, mod::kCtrl, "( 1, 1)"}};
  for (const Case& c : cases) {
    Grey(c.key, c.mods);
    EXPECT_EQ(Position(), c.to);
  }
  // Enter goes to column 1 of the next row, so two presses from (1,1) reach (1,3).
  h->type("\r\r");
  EXPECT_EQ(Position(), "( 1, 3)");
}

// Esc with no change returns to the font screen without a question. Enter reopens the symbol, and
// Alt-X with nothing changed stores nothing, so the library bytes stay as they were.
TEST_F(SymbolEditor, EscWithoutChangesLeavesAtOnceAndAltXKeepsNothing) {
  const std::string font = FontWithSymbols("SHADOW", kBlockFont, {{'A', kBlockA}});
  Start(font);
  Edit('A');
  h->type(kEscKey);
  EXPECT_EQ(h->row(1).substr(0, 26), "CHANGING BLOCK FONT: SHADO");
  h->type(kEnterKey);
  Alt(letter::kX);
  EXPECT_EQ(h->row(1).substr(0, 26), "CHANGING BLOCK FONT: SHADO");
  h->type(kEscKey);
  Quit();
  EXPECT_EQ(Library(), LibraryBytes({font}));
}

// Typing "z" in the default insert mode makes a change. 'n' clears row 24 and keeps both the grid
// and the editing, while 'y' drops the change.
TEST_F(SymbolEditor, EscAfterAChangeAsksFirst) {
  const std::string font = FontWithSymbols("SHADOW", kBlockFont, {{'A', kBlockA}});
  Start(font);
  Edit('A');
  h->type("z");
  h->type(kEscKey);
  EXPECT_EQ(h->row(24).substr(0, 39), "Changes will be lost.  Continue? (Y/N) ");
  EXPECT_TRUE(h->cursorVisible());
  h->type("n");
  EXPECT_EQ(h->row(24), std::string(80, ' ')) << "the question is cleared";
  EXPECT_EQ(GridRow(1), Padded("zABC"));
  h->type("w");
  EXPECT_EQ(GridRow(1), Padded("zwABC")) << "editing goes on";
  h->type(kEscKey);
  h->type("y");
  EXPECT_EQ(h->row(1).substr(0, 26), "CHANGING BLOCK FONT: SHADO");
  h->type(kEscKey);
  Quit();
  EXPECT_EQ(Library(), LibraryBytes({font}));
}

// A refused key beeps at 440 Hz and fills row 24 with the allowed symbols padded to 80 columns.
// The message stays only until the next key, which is then handled as usual.
TEST_F(SymbolEditor, OutlineFontRefusesOtherCharactersUntilTheNextKey) {
  Start(FontWithSymbols("FRAME", kOutlineFont, {{'O', {2, 1, 'F', 'A', 0x00}}}));
  Edit('O');
  EXPECT_EQ(GridRow(1), Padded("╗═"));
  h->type("A");
  ASSERT_FALSE(h->tones().empty());
  EXPECT_EQ(h->tones().back().hz, 440u);
  EXPECT_EQ(h->row(24), pc::cp437::toUtf8(
                            "Outline font being edited.  Can only use symbols: "
                            " \xCD\xC4\xB3\xBA\xD5\xBB\xD6\xBF\xC8\xBE\xC0\xBD\xB5\xC7\xFF&\xF7") +
                            std::string(12, ' '));
  EXPECT_EQ(GridRow(1), Padded("╗═"));
  Grey(scan::kRight);  // the key after the message is handled as usual
  EXPECT_EQ(Position(), "( 2, 1)");
  EXPECT_EQ(h->row(24).substr(0, 20), "Press ALT-H for Help");
  // From (2,1): Ctrl-A is refused and Right moves to (3,1). Shift-Space and the raw 00FFh key each
  // put a solid space in columns 3 and 4. Alt-F1 picks set 1, and F5 then types ─ in column 5.
  h->type("\x01");  // Ctrl-A is refused as well
  Grey(scan::kRight);
  ShiftSpace();
  StoreKey(0x00FF);
  h->press(scan::kF1, mod::kAlt);
  h->press(scan::fKey(5));  // ─ is one of the outline characters
  EXPECT_EQ(GridRow(1), Padded("╗═≈≈─"));
}

// Ctrl-A shows as ☺. Shift-Space and 00FFh both give ≈. Ctrl-Z neither types nor moves, so the
// cursor stands at column 5 after four cells.
TEST_F(SymbolEditor, SolidSpacesControlCharactersAndCtrlZ) {
  StartBlock({});
  Edit('A');
  h->type("\x01 ");
  ShiftSpace();
  StoreKey(0x00FF);
  const size_t tones = h->tones().size();
  h->type("\x1a");  // Ctrl-Z only beeps
  EXPECT_EQ(h->tones().size(), tones + 1);
  EXPECT_EQ(GridRow(1), Padded("☺ ≈≈"));
  EXPECT_EQ(Position(), "( 5, 1)");
  h->press(scan::kF11);  // a key without a meaning beeps
  EXPECT_EQ(h->tones().size(), tones + 2);
}

// Alt-I on row 2 opens a blank row there and pushes "2" and "3" down. Alt-Y on row 1 then deletes
// that row. Alt-C asks first; after 'y' all 12 rows are blank, but the frame's right edge is still
// drawn.
TEST_F(SymbolEditor, LinesAreInsertedDeletedAndTheGridErased) {
  StartBlock({{'A', BlockSymbol({"1", "2", "3"})}});
  Edit('A');
  Grey(scan::kDown);
  Alt(letter::kI);
  EXPECT_EQ(GridRow(1) + GridRow(2) + GridRow(3) + GridRow(4),
            Padded("1") + Padded("") + Padded("2") + Padded("3"));
  GoTo(1, 1);
  Alt(letter::kY);
  EXPECT_EQ(GridRow(1) + GridRow(2) + GridRow(3), Padded("") + Padded("2") + Padded("3"));
  Alt(letter::kC);
  EXPECT_EQ(h->row(24).substr(0, 46), "This will ERASE font symbol.  Continue? (Y/N) ");
  h->type("n");
  EXPECT_EQ(GridRow(2), Padded("2"));
  Alt(letter::kC);
  h->type("y");
  for (int r = 1; r <= kGridHeight; ++r) EXPECT_EQ(GridRow(r), Padded(""));
  EXPECT_EQ(GridAttr(1, 2), attr::kYellow);
  EXPECT_EQ(h->charAt(kGridRight + 1, kGridTop), 0xB3) << "the frame stays";
}

// Alt-F3 chooses set 3, and the status line shows that set's ten characters. F1 and F10 type its
// first and last. Ctrl-F5 chooses set 15, whose F2 types ö.
TEST_F(SymbolEditor, FunctionKeySetsChooseWhatF1ToF10Type) {
  StartBlock({});
  Edit('A');
  h->press(scan::fKey(3), mod::kAlt);
  EXPECT_EQ(h->row(25).substr(25), "       Set:3   1=╒ 2=╕ 3=╘ 4=╛ 5=═ 6=│ 7=╞ 8=╡ 9=╧ 10=╤");
  h->press(scan::kF1);
  h->press(scan::kF10);
  EXPECT_EQ(GridRow(1), Padded("╒╤"));
  h->press(scan::fKey(5), mod::kCtrl);
  EXPECT_EQ(h->row(25).substr(25, 14), "       Set:15 ");
  h->press(scan::fKey(2));
  EXPECT_EQ(GridRow(1), Padded("╒╤ö"));
}

// Insert off, Draw mode and set 3 are all chosen while editing 'A'. They are still in force when
// 'B' is opened, so "x" overwrites B.
TEST_F(SymbolEditor, ModesAndTheKeySetLastFromOneSymbolToTheNext) {
  StartBlock({{'A', kBlockA}, {'B', {1, 1, 'B', 0x00}}});
  Edit('A');
  Grey(scan::kIns);
  Keys("M");
  h->press(scan::fKey(3), mod::kAlt);
  Alt(letter::kX);
  h->type("B");
  h->type(kEnterKey);
  EXPECT_EQ(h->row(25).substr(16, 24), "Draw            Set:3   ");
  std::map<uint8_t, char> legend{{0x4E, 'D'}};
  EXPECT_EQ(h->attrRow(25, legend).substr(16, 4), "DDDD");
  h->type("x");
  EXPECT_EQ(GridRow(1), Padded("x")) << "insert mode stays off";
}

TEST_F(SymbolEditor, ColourStepsAndAltUInColourFontsOnly) {
  // "Color" on the status line starts at column 10, so attrAt(10,25) reads the current colour.
  Start(FontWithSymbols("RAINBOW", kColorFont, {{'C', {2, 1, 'R', 0x4C, 'G', 0x9E, 0x00}}}));
  Edit('C');
  struct Step {
    uint16_t key;  // as the keyboard buffer holds it
    uint8_t colour;
  } steps[] = {
      {0x7400, 0x1F}, {0x7300, 0x0F}, {0x7300, 0x7F},  // Ctrl-Right, Ctrl-Left twice
      {0x8D00, 0xF0}, {0x9000, 0xF1}, {0xA000, 0xF2},  // the three Ctrl-Up codes
      {0x9100, 0xF1}, {0x9600, 0xF0}, {0xA400, 0x7F},  // the three Ctrl-Down codes
  };
  for (const Step& s : steps) {
    StoreKey(s.key);
    EXPECT_EQ(h->attrAt(10, 25), s.colour) << std::hex << s.key;
  }
  Grey(scan::kRight);
  // Alt-U takes the colour of the cell under the cursor (9Eh in column 2), and the next typed cell
  // gets it, without a beep.
  Alt(letter::kU);
  EXPECT_EQ(h->attrAt(10, 25), 0x9E);
  h->type("x");
  EXPECT_EQ(GridAttr(2, 1), 0x9E);
  EXPECT_TRUE(h->tones().empty());
}

// In a block font the colour keys, Alt-U and Alt-A are ignored silently: no message, no tone, and
// the typed cell stays white.
TEST_F(SymbolEditor, ColourKeysDoNothingInABlockFont) {
  StartBlock({});
  Edit('A');
  Grey(scan::kRight, mod::kCtrl);
  Grey(scan::kUp, mod::kCtrl);
  Alt(letter::kU);
  Alt(letter::kA);
  EXPECT_EQ(h->row(24).substr(0, 20), "Press ALT-H for Help");
  h->type("x");
  EXPECT_EQ(GridAttr(1, 1), attr::kWhite);
  EXPECT_TRUE(h->tones().empty());
}

TEST_F(SymbolEditor, AnEditIsStoredAndWrittenAtTheEnd) {
  const Bytes kB = {1, 1, 'B', 0x00};
  StartBlock({{'A', kBlockA}, {'B', kB}});
  Edit('B');
  // "Hi" is inserted before B, Enter moves to row 2, and a solid space and "o&" follow. The test
  // then restarts the program and views 'B' to see the stored cells drawn.
  h->type("Hi\r");
  ShiftSpace();
  h->type("o&");
  Alt(letter::kX);
  EXPECT_EQ(h->row(1).substr(0, 26), "CHANGING BLOCK FONT: SHADO");
  h->type(kEscKey);
  Quit();
  const Bytes kNewB = {3, 1, 'H', 'i', 'B', 0x0D, 0xFF, 'o', 0x26, 0x00};
  EXPECT_EQ(Library(),
            LibraryBytes({FontWithSymbols("SHADOW", kBlockFont, {{'A', kBlockA}, {'B', kNewB}})}));

  h->start(oxfontsProgram());
  h->type("vaB");
  EXPECT_EQ(h->row(8).substr(37, 3), "HiB");
  EXPECT_EQ(h->charAt(38, 9), 0xFF);
  EXPECT_EQ(h->charAt(39, 9), 'o');
}

TEST_F(SymbolEditor, AColourSymbolKeepsItsColours) {
  Start(FontWithSymbols("RAINBOW", kColorFont, {}));
  Edit('Q');
  h->type("a");
  // "a" keeps the starting 0Fh, and Ctrl-Right makes "b " 1Fh. The stored symbol holds each
  // character followed by its attribute.
  Grey(scan::kRight, mod::kCtrl);  // white on blue
  h->type("b ");
  Alt(letter::kX);
  h->type(kEscKey);
  Quit();
  const Bytes kQ = {3, 1, 'a', 0x0F, 'b', 0x1F, ' ', 0x1F, 0x00};
  EXPECT_EQ(Library(), LibraryBytes({FontWithSymbols("RAINBOW", kColorFont, {{'Q', kQ}})}));
}

// A colour font whose data leaves no room for another symbol: 88 symbols of 375 bytes, the last
// starting where a symbol offset can still name it, and 'A' a copy of 'B', so that saving 'A'
// frees nothing.
TEST_F(SymbolEditor, ASymbolThatDoesNotFitLeavesTheLibraryAsItWas) {
  // Each symbol is 2 header bytes, plus 6 rows of 30 character/attribute pairs and a 0Dh (6 × 61 =
  // 366), plus 3 pairs and a 00h (7). That makes 375, and 88 of them fill the data.
  std::map<char, Bytes> symbols;
  for (int c = kFirstSymbol; symbols.size() < 88; ++c) {
    if (c == 'A') continue;
    Bytes s = {30, 7};
    for (int row = 0; row < 7; ++row) {
      for (int cell = 0; cell < (row < 6 ? 30 : 3); ++cell) {
        s.push_back(static_cast<uint8_t>(c));
        s.push_back(0x1E);
      }
      s.push_back(row < 6 ? 0x0D : 0x00);
    }
    ASSERT_EQ(s.size(), 375u);
    symbols[static_cast<char>(c)] = s;
  }
  std::string font = FontWithSymbols("FULL", kColorFont, symbols);
  FontHeader header;
  std::memcpy(&header, font.data(), kHeaderSize);
  // 'A' is pointed at 'B''s data, so 'A' owns no bytes of its own and saving it cannot reuse any.
  header.setOffset('A', header.offset('B'));
  font.replace(0, kHeaderSize, reinterpret_cast<const char*>(&header), kHeaderSize);
  Start(font);
  Edit('A');
  EXPECT_EQ(GridRow(1), Padded(std::string(30, 'B')));
  Grey(scan::kIns);
  // Insert was switched off, so "z" overwrites a cell and the symbol keeps its size.
  h->type("z");
  Alt(letter::kX);
  // The refusal shows on row 1 with a 1000 Hz tone. After Enter and Esc the library is written
  // back unchanged.
  EXPECT_EQ(h->row(1).substr(0, 53), "Symbol will not fit into data buffer.   Press [ENTER]");
  EXPECT_EQ(h->tones().front().hz, 1000u);
  h->type(kEnterKey);
  h->type(kEscKey);
  Quit();
  EXPECT_EQ(Library(), LibraryBytes({font}));
}

// Line drawing closes a box; its corners ┌ and ┘ have no outline code.
TEST_F(SymbolEditor, AltXInAnOutlineFontAsksBeforeStoringWhatItCannotHold) {
  Start(FontWithSymbols("FRAME", kOutlineFont, {}));
  Edit('O');
  // 'M' starts and ends Draw mode. In between, the arrow moves trace a 3 × 3 box.
  Keys("M>>vv<<^^>M");
  const std::string box[] = {"┌─┐", "│ │", "└─┘"};
  Alt(letter::kX);
  EXPECT_EQ(h->row(24).substr(0, 67),
            "2 symbols cannot be stored in an outline font.  Save anyway? (Y/N) ");
  // 'n' clears the question and returns to the grid, which still holds the box. 'y' to a second
  // Alt-X stores it.
  h->type("n");
  EXPECT_EQ(h->row(24), std::string(80, ' ')) << "the question is cleared";
  for (int r = 0; r < 3; ++r) EXPECT_EQ(GridRow(r + 1), Padded(box[r])) << "the grid stays";
  h->type("x");  // still editing: refused, as outline fonts do
  EXPECT_EQ(h->row(24).substr(0, 26), "Outline font being edited.");
  Alt(letter::kX);
  h->type("y");
  EXPECT_EQ(h->row(1).substr(0, 21), "CHANGING OUTLINE FONT");
  h->type(kEscKey);
  Quit();
  // Stored as before the question: the two corners as blanks (40h), the rest as their codes.
  const Bytes kBox = {3, 3, 0x40, 0x42, 0x48, 0x0D, 0x43, 0x40, 0x43, 0x0D, 0x4B, 0x42, 0x40, 0x00};
  EXPECT_EQ(Library(), LibraryBytes({FontWithSymbols("FRAME", kOutlineFont, {{'O', kBox}})}));
}

// Six full colour rows take 368 bytes; four more cells on a seventh make 377.
TEST_F(SymbolEditor, ASymbolOver375BytesGoesBackToTheGridToBeTrimmed) {
  // 2 + 6 × 61 = 368 bytes. Four more cells turn the last 00h into 0Dh and add 4 × 2 + 1 bytes,
  // giving 377.
  Bytes wide = {30, 6};
  for (int row = 0; row < 6; ++row) {
    for (int cell = 0; cell < 30; ++cell) wide.insert(wide.end(), {'w', 0x1E});
    wide.push_back(row < 5 ? 0x0D : 0x00);
  }
  Start(FontWithSymbols("RAINBOW", kColorFont, {{'W', wide}}));
  Edit('W');
  GoTo(1, 7);
  h->type("abcd");
  Alt(letter::kX);
  EXPECT_EQ(h->row(1).substr(0, 51), "Symbol will not fit into 375 bytes.   Press [ENTER]");
  EXPECT_EQ(h->tones().front().hz, 1000u);
  h->type(kEnterKey);
  EXPECT_EQ(GridRow(7), Padded("abcd")) << "the edit is kept";
  EXPECT_EQ(GridRow(1), Padded(std::string(30, 'w')));
  EXPECT_EQ(Position(), "( 5, 7)");
  // Two backspaces leave "ab", so 368 + 2 × 2 + 1 = 373 bytes, which fits.
  h->type("\b\b");
  Alt(letter::kX);
  EXPECT_EQ(h->row(1).substr(0, 21), "CHANGING COLOR FONT: ");
  h->type(kEscKey);
  Quit();
  // The stored form gets height 7, row 6 now ends with 0Dh, and the row "ab" is white (0Fh) before
  // the final 00h.
  Bytes trimmed = wide;
  trimmed[1] = 7;
  trimmed.back() = 0x0D;
  trimmed.insert(trimmed.end(), {'a', 0x0F, 'b', 0x0F, 0x00});
  EXPECT_EQ(Library(), LibraryBytes({FontWithSymbols("RAINBOW", kColorFont, {{'W', trimmed}})}));
}

TEST_F(SymbolEditor, ASymbolLargerThanTheGridWarnsAndLeavesTheFrameWhole) {
  // A 32-column first row and 14 rows: both the width and the height pass the 30 × 12 grid.
  std::vector<std::string> rows(14, "t");
  rows[0] = std::string(32, 'r');
  StartBlock({{'T', BlockSymbol(rows)}});
  Edit('T');
  EXPECT_EQ(h->row(24).substr(0, 67),
            "Rows or columns past the frame will be cut if this symbol is saved ");
  EXPECT_FALSE(h->tones().empty());
  EXPECT_EQ(GridRow(1), Padded(std::string(30, 'r')));
  EXPECT_EQ(GridRow(12), Padded("t"));
  std::string frame_bottom;
  // The bottom frame row is read back raw, so rows 13 and 14 must not have been drawn over it.
  for (int column = kGridLeft - 1; column <= kGridRight + 1; ++column)
    frame_bottom += static_cast<char>(h->charAt(column, kGridBottom + 1));
  EXPECT_EQ(frame_bottom, "\xC0" + std::string(30, '\xC4') + "\xD9") << "rows 13 and 14 stay out";
  EXPECT_EQ(h->charAt(kGridRight + 1, kGridTop), 0xB3) << "the right edge stays";
  // The warning clears on the next key, which also acts, moving the cursor.
  Grey(scan::kRight);
  EXPECT_EQ(h->row(24).substr(0, 20), "Press ALT-H for Help");
  EXPECT_EQ(Position(), "( 2, 1)") << "the key after the warning acts";
  // Esc leaves without a question because nothing changed, and Enter reopens the same symbol,
  // which warns again.
  h->type(kEscKey);
  h->type(kEnterKey);
  EXPECT_EQ(h->row(24).substr(0, 5), "Rows ") << "said again each time the symbol is opened";
}

// In video mode 7, the status line's key characters take attribute 7Fh between reverse 70h labels,
// and the frame uses the plain 07h.
TEST(SymbolEditorMono, StatusLineKeyCharactersAreBrightReverse) {
  pc::MachineConfig mono;
  mono.video_mode = 7;
  pc::Harness h(mono);
  h.writeFile(kLibraryName, LibraryBytes({FontWithSymbols("M", kBlockFont, {})}));
  h.start(oxfontsProgram());
  // "caA" and Enter open symbol 'A' of font M for editing.
  h.type("caA\r");
  std::map<uint8_t, char> legend{{0x07, 'n'}, {0x0F, 'b'}, {0x70, 'N'}, {0x7F, 'B'}};
  EXPECT_EQ(h.attrRow(25, legend).substr(39, 8), "nNNBNNNB");
  EXPECT_EQ(h.attrRow(5, legend).substr(23, 2), "nn") << "the frame's cyan is normal";
}

}  // namespace
}  // namespace oxfonts
