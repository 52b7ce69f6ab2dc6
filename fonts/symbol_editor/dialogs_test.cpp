/*
 * Drives the symbol editor's dialogs through the EditorTest fixture. Each test opens symbol C of a
 * colour font, presses an Alt key to open a dialog and types answers. It then checks the screen
 * text, the attributes mapped through a letter legend, the cursor and the edited symbol. The
 * screen is compared byte for byte before and after each dialog, and a monochrome machine is
 * checked too.
 */
#include "fonts/symbol_editor/dialogs.h"

#include <gtest/gtest.h>

#include "fonts/symbol_editor/editor_test_support.h"

namespace oxfonts {
namespace {

using namespace oxfonts::testing;
namespace scan = pc::scan;
namespace mod = pc::mod;

// A colour symbol: a red-on-red cell and a blinking yellow-on-blue one (9Eh).
const Bytes kColourC = {2, 1, 'R', 0x4C, 'G', 0x9E, 0x00};

class Dialogs : public EditorTest {
 protected:
  // Opens symbol C of a one-symbol colour font; the monochrome test passes in its own machine
  // config.
  void EditColour(pc::MachineConfig config = {}) {
    Start(FontWithSymbols("RAINBOW", kColorFont, {{'C', kColourC}}), config);
    Edit('C');
  }
  uint8_t CurrentColour() const { return h->attrAt(10, kStatusRow); }  // the "Color" sample
};

// The symbol starts in 0Fh, shown as foreground 15 on background 0, and the cursor waits, visible,
// at column 55 of the foreground prompt row.
TEST_F(Dialogs, ColourDialogShowsTheColoursAndAsksForForegroundFirst) {
  EditColour();
  Alt(letter::kA);
  EXPECT_EQ(h->row(3).substr(26, 27), "Available Foreground Colors");
  EXPECT_EQ(h->row(5), std::string(17, ' ') + "0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15" +
                           std::string(17, ' '));
  EXPECT_EQ(h->row(6), std::string(16, ' ') + "16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31" +
                           std::string(17, ' '));
  EXPECT_EQ(h->row(9).substr(26, 27), "Available Background Colors");
  EXPECT_EQ(h->row(11), std::string(28, ' ') + "0  1  2  3  4  5  6  7" + std::string(30, ' '));
  EXPECT_EQ(h->row(14).substr(32, 14), "Current Colors");
  EXPECT_EQ(h->row(15).substr(25, 29), " Foreground=15  Background=0 ");
  EXPECT_EQ(h->row(18).substr(26, 28), "Enter new foreground color: ");
  EXPECT_EQ(h->row(20).substr(26, 28), "Enter new background color: ");
  EXPECT_EQ(h->cursorColumn(), 55);
  EXPECT_EQ(h->cursorRow(), 18);
  EXPECT_TRUE(h->cursorVisible());
  EXPECT_EQ(h->attrAt(18, 5), 0x70) << "black shows on light grey";
  // Each colour is drawn in its own attribute; the blink row adds 80h, so colour 0 shows as F0h
  // and 15 as 8Fh.
  EXPECT_EQ(h->attrAt(21, 5), 0x01);
  EXPECT_EQ(h->attrAt(62, 5), 0x0F);
  EXPECT_EQ(h->attrAt(18, 6), 0xF0);
  EXPECT_EQ(h->attrAt(62, 6), 0x8F);
  EXPECT_EQ(h->attrAt(32, 11), 0x01);
  EXPECT_EQ(h->attrAt(30, 15), 0x0F) << "the current colours in the current colour";
  EXPECT_EQ(h->attrAt(27, 3), attr::kYellow);
}

// One session of the colour dialog: the colours it should show first, the lines typed at each
// prompt, and the attribute expected afterwards.
struct ColourEntry {
  const char* name;
  bool from_9e;            // the colour taken from a 9Eh cell with Alt-U first
  const char* shown;       // the current colours the dialog shows
  const char* foreground;  // typed lines
  const char* background;
  uint8_t colour;
};

void PrintTo(const ColourEntry& c, std::ostream* os) {
  *os << c.name;
}

class ColourEntries : public Dialogs, public ::testing::WithParamInterface<ColourEntry> {};

TEST_P(ColourEntries, GiveTheNewColour) {
  const ColourEntry& c = GetParam();
  EditColour();
  // Moves right onto the 9Eh cell before taking its colour.
  if (c.from_9e) {
    Grey(scan::kRight);
    Alt(letter::kU);
  }
  Alt(letter::kA);
  EXPECT_EQ(h->row(15).substr(25, 29), c.shown);
  h->type(c.foreground);
  h->type(c.background);
  EXPECT_EQ(CurrentColour(), c.colour);
  // Typing x shows the new colour on the cell it lands in, which is column 2 after the move right
  // and column 1 otherwise.
  h->type("x");
  EXPECT_EQ(GridAttr(c.from_9e ? 2 : 1, 1), c.colour);
}

// In the third case 32, -1 and 1x are refused and +5 is taken, then 8 and 9 are refused and 3 is
// taken, which joins to 35h; in the last case 9Eh splits to 30 and 1, and 7 on 4 joins to 47h.
INSTANTIATE_TEST_SUITE_P(
    Entries, ColourEntries,
    ::testing::Values(ColourEntry{"EnterTwiceKeepsTheColour", false,
                                  " Foreground=15  Background=0 ", "\r", "\r", 0x0F},
                      ColourEntry{"ThirtyOneIsBlinkingWhite", false,
                                  " Foreground=15  Background=0 ", "31\r", "\r", 0x8F},
                      ColourEntry{"OutOfRangeAndNonNumbersAreAskedAgain", false,
                                  " Foreground=15  Background=0 ", "32\r-1\r1x\r+5\r", "8\r9\r3\r",
                                  0x35},
                      ColourEntry{"ABlinkingColourSplitsAndJoins", true,
                                  " Foreground=30  Background=1 ", "7\r", "4\r", 0x47}),
    [](const auto& test) { return std::string(test.param.name); });

// A refused foreground keeps the cursor at column 55 of row 18; a refused background keeps it on
// row 20, with the 99 still shown.
TEST_F(Dialogs, ARefusedNumberKeepsTheCursorOnItsField) {
  EditColour();
  Alt(letter::kA);
  h->type("32\r");
  EXPECT_EQ(h->cursorColumn(), 55);
  EXPECT_EQ(h->cursorRow(), 18);
  h->type("1\r");
  h->type("99\r");
  EXPECT_EQ(h->cursorColumn(), 55);
  EXPECT_EQ(h->cursorRow(), 20);
  EXPECT_EQ(h->row(20).substr(54, 2), "99");
}

// Each dialog is closed with its plainest answer (Enter twice, Escape, or any key) and has to
// restore every screen byte and the cursor.
TEST_F(Dialogs, EachDialogGivesTheScreenBackByteForByte) {
  struct Case {
    const char* name;
    uint8_t alt_key;
    const char* answer;
  } cases[] = {
      {"colours", letter::kA, "\r\r"}, {"key sets", letter::kF, "\x1b"}, {"help", letter::kH, "x"}};
  EditColour();
  Keys("z>v");  // a change, and the cursor off its start
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> before = ScreenBytes();
    const int column = h->cursorColumn(), row = h->cursorRow();
    Alt(c.alt_key);
    // The dialog has to change the screen first, so a dialog that never opened cannot pass.
    EXPECT_NE(ScreenBytes(), before);
    h->type(c.answer);
    EXPECT_EQ(ScreenBytes(), before);
    EXPECT_EQ(h->cursorColumn(), column);
    EXPECT_EQ(h->cursorRow(), row);
    EXPECT_TRUE(h->cursorVisible());
  }
}

TEST_F(Dialogs, KeySetsScreenListsTheSetsAndMovesItsMarker) {
  EditColour();
  Alt(letter::kF);
  EXPECT_EQ(h->row(2).substr(23, 36), "Extended Character Function Key Sets");
  EXPECT_EQ(h->row(5).substr(18, 46), "      F1  F2  F3  F4  F5  F6  F7  F8  F9  F10 ");
  EXPECT_EQ(h->row(6).substr(18, 5), " Set ");
  EXPECT_EQ(h->row(7).substr(18), "   1   ┌   ┐   └   ┘   ─   │   ├   ┤   ┴   ┬    <── Current   ");
  EXPECT_EQ(h->row(21).substr(18),
            "  15   ô   ö   ò   ó   º   û   ü   ù   ú   Ü   " + std::string(15, ' '));
  EXPECT_EQ(h->row(24).substr(17),
            "Use ↑↓ Arrow Keys to Select - Any key to Return" + std::string(16, ' '));
  // Legend: h is the 1Eh heading, y is yellow 0Eh and b is light blue 09h; set 1 is yellow and set
  // 2 light blue.
  std::map<uint8_t, char> legend{{0x1E, 'h'}, {0x0E, 'y'}, {0x09, 'b'}};
  EXPECT_EQ(h->attrRow(7, legend).substr(18, 7), "hhhhhyy");
  EXPECT_EQ(h->attrRow(8, legend).substr(18, 7), "hhhhhbb");

  auto marker_row = [&] {
    for (int r = 7; r <= 21; ++r) {
      if (h->charAt(67, r) == '<') return r;
    }
    return 0;
  };
  // Up from set 1 wraps to set 15 on row 21; Ctrl-F2 picks set 12, Down moves to 13, Alt-F4 to set
  // 4 on row 10, Ctrl-F3 back to 13, and Escape keeps 13 for the status line.
  Grey(scan::kUp);
  EXPECT_EQ(marker_row(), 21) << "from set 1 up to set 15";
  h->press(scan::fKey(2), mod::kCtrl);
  EXPECT_EQ(marker_row(), 18);
  Grey(scan::kDown);
  EXPECT_EQ(marker_row(), 19);
  h->press(scan::fKey(4), mod::kAlt);
  EXPECT_EQ(marker_row(), 10);
  h->press(scan::fKey(3), mod::kCtrl);
  EXPECT_EQ(marker_row(), 19);
  h->type(kEscKey);
  EXPECT_EQ(h->row(25).substr(25, 14), "       Set:13 ");
}

TEST_F(Dialogs, KeySetsScreenEndsOnAKeyWithoutAMeaningThere) {
  EditColour();
  Alt(letter::kF);
  h->press(scan::fKey(2), mod::kCtrl);
  // Plain F1 has no set meaning on this screen, so it closes the screen with set 12 kept and types
  // nothing.
  h->press(scan::fKey(1));  // ends the screen: nothing is typed
  EXPECT_EQ(h->row(25).substr(25, 14), "       Set:12 ");
  EXPECT_EQ(GridRow(1).substr(0, 2), "RG");
  // Back in the editor, F1 inserts set 12's F1 character ahead of RG.
  h->press(scan::fKey(1));
  EXPECT_EQ(pc::cp437::fromUtf8(GridRow(1)).substr(0, 3), "\x80RG");
}

TEST_F(Dialogs, HelpScreenIgnoresExtendedKeysAndReturnsOnAnyOther) {
  EditColour();
  Alt(letter::kH);
  const std::string rule = pc::cp437::toUtf8(std::string(28, '\xC4'));
  const std::vector<std::string> text = {
      rule,
      " OXFonts Symbol Editor Help",
      rule,
      "",
      "   Alt-A  Change Colors",
      "   Alt-C  Clear/Erase Symbol         INS  Toggle Insert Mode",
      "   ALT-F  View Function Key Sets     DEL  Delete Character Under Cursor",
      "   ALT-H  Help Screen                ESC  Abort/Exit without Saving Changes",
      "   ALT-I  Insert Line at Cursor",
      "   ALT-M  Toggle Line Drawing Mode",
      "   ALT-X  Exit and Save Changes",
      "   ALT-Y  Delete Line at Cursor",
      "",
      "   ALT-F1 to ALT-F10 select function key sets 1-10",
      "  CTRL-F1 to CTRL-F5 select function key sets 11-15",
      "",
      "Use the keys ↑↓←→ PgUp PgDn Home End Tab to move cursor.",
      "Perform editing then press ALT-X to return to symbol menu.",
      "",
      "Two symbols are reserved for special functions.  The \"&\" symbol",
      "marks lines deemed as symbol decenders.  The \"≈\" symbol designates",
      "a solid space (enter by pressing Shift-Space key combination).  Use",
      "solid spaces to \"fill\" the inside of a symbol.  See example -->",
      "",
      "Press any key to return...",
  };
  // The example symbol from column 71 of row 18 on.
  const std::vector<std::string> example = {"┌───────┐", "│≈≈┌─┐≈≈│", "│≈≈│ │≈≈│", "│≈≈│ │≈≈│",
                                            "│≈≈└─┘≈≈│", "└───┐≈┌─┘", "    └─┘&"};
  // Screen rows 18 to 24 end with the example at column 71. Each line is padded to 70 cells in
  // CP437 before the UTF-8 example is appended, so the padding counts screen cells, not UTF-8
  // bytes.
  std::string expected;
  for (size_t r = 0; r < text.size(); ++r) {
    std::string line = text[r];
    if (r >= 17 && r < 17 + example.size()) {
      line = pc::cp437::fromUtf8(line);
      line.resize(70, ' ');
      line = pc::cp437::toUtf8(line) + example[r - 17];
    }
    expected += line + "\n";
  }
  EXPECT_EQ(h->screen(), expected);
  // Legend: y is 0Eh plain text, c is 0Bh text between tildes, h is the 1Eh heading; the tildes
  // are not shown, so Alt-A takes cells 4 to 8 of row 6.
  std::map<uint8_t, char> legend{{0x0E, 'y'}, {0x0B, 'c'}, {0x1E, 'h'}};
  EXPECT_EQ(h->attrRow(2, legend).substr(0, 28), std::string(28, 'h'));
  EXPECT_EQ(h->attrRow(6, legend).substr(0, 12), "yyycccccyyyy");
  EXPECT_EQ(h->attrRow(21, legend).substr(44, 5), "yycyy") << "the solid space highlighted";
  // The example rows stay in the plain colour throughout, solid spaces included.
  EXPECT_EQ(h->attrRow(23, legend).substr(70, 9), std::string(9, 'y'));

  // Up and plain F1 leave the help open; q closes it, and the status row and the symbol show that
  // nothing was typed.
  Grey(scan::kUp);
  h->press(scan::fKey(1));
  EXPECT_EQ(h->row(25).substr(0, 26), "Press any key to return...");
  h->type("q");
  EXPECT_EQ(h->row(24).substr(0, 20), "Press ALT-H for Help");
  EXPECT_EQ(GridRow(1).substr(0, 2), "RG") << "the key that closed the help types nothing";
}

// In video mode 7 the dialogs come out in five attributes only: n 07h, b 0Fh, N 70h, B 7Fh and F
// FFh.
TEST_F(Dialogs, MonochromeDialogsShowNormalBrightAndReverseOnly) {
  pc::MachineConfig mono;
  mono.video_mode = 7;
  EditColour(mono);
  std::map<uint8_t, char> legend{{0x07, 'n'}, {0x0F, 'b'}, {0x70, 'N'}, {0x7F, 'B'}, {0xFF, 'F'}};
  Alt(letter::kA);
  // Colours 0 to 15, then 16 to 31: black on grey, normal, bright for 11 and 15.
  std::string fore, blink;
  for (int i = 0; i < 16; ++i) {
    const bool bright = i == 11 || i == 15;
    fore += std::string(2, i == 0 ? 'N' : bright ? 'b' : 'n') + 'n';
    // Each colour field is two cells plus a normal gap; on the blink row only 11 and 15 stay
    // bright, shown as F, and the rest come out reverse.
    blink += std::string(2, bright ? 'F' : 'N') + 'n';
  }
  EXPECT_EQ(h->attrRow(5, legend).substr(16, 47), fore.substr(0, 47));
  EXPECT_EQ(h->attrRow(6, legend).substr(16, 47), blink.substr(0, 47));
  h->type("\r\r");
  Alt(letter::kF);
  // The heading and both set colours come out as reverse cells followed by normal ones.
  EXPECT_EQ(h->attrRow(7, legend).substr(18, 7), "NNNNNnn");
  EXPECT_EQ(h->attrRow(8, legend).substr(18, 7), "NNNNNnn");
  h->type(kEscKey);
  Alt(letter::kH);
  EXPECT_EQ(h->attrRow(2, legend).substr(0, 28), std::string(28, 'N'));
  EXPECT_EQ(h->attrRow(6, legend).substr(0, 12), "nnnbbbbbnnnn");
}

}  // namespace
}  // namespace oxfonts
