/*
 * Tests line drawing by running the whole program. Each Stroke starts OXFONTS in a headless
 * harness on a one-font library whose symbol A holds the start grid. It opens the editor on A,
 * places the cursor, picks a function key set, types the stroke's keys and compares all twelve
 * grid rows with the expected ones. Two more tests check the box character table style by style,
 * and that lines take the current colour in a colour font while the status line shows Draw.
 */
#include "fonts/symbol_editor/line_drawing.h"

#include <gtest/gtest.h>

#include "fonts/symbol_editor/editor_test_support.h"

namespace oxfonts {
namespace {

using namespace oxfonts::testing;

// The box characters are the codes B3h to DAh, each style in the order of its shapes.
TEST(BoxCharacters, EveryStyleHasItsElevenShapes) {
  // Style 1 single, 2 double, 3 double across with single down, 4 single across with double down,
  // each listed in the table's shape order.
  const char* styles[] = {"┌┐└┘─│├┤┴┬┼", "╔╗╚╝═║╠╣╩╦╬", "╒╕╘╛═│╞╡╧╤╪", "╓╖╙╜─║╟╢╨╥╫"};
  for (int style = 1; style <= kLineStyles; ++style) {
    std::string shapes;
    for (int shape = 1; shape <= kShapes; ++shape)
      shapes += static_cast<char>(BoxCharacter(style, shape));
    EXPECT_EQ(pc::cp437::toUtf8(shapes), styles[style - 1]);
  }
}

// One parametrised case; the test runner names it by `name`.
struct Stroke {
  const char* name;
  std::vector<std::string> start;  // grid rows from the top
  // Grid coordinates from 1, reached by GoTo with Ctrl-PgUp and the arrows while line drawing is
  // still off, so placing the cursor draws nothing.
  int column, row;                 // where the cursor stands before Alt-M
  // 1 is the set the editor starts with; 2 to 10 are chosen with Alt and that F key, 11 to 15 with
  // Ctrl and F(set - 10).
  int set;                         // function key set
  const char* keys;                // after the cursor is placed (see EditorTest::Keys)
  // Rows from the top; rows past the end of the vector are expected to be blank.
  std::vector<std::string> result;
};

// Lets the test framework print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const Stroke& s, std::ostream* os) {
  *os << s.name;
}

class LineDrawing : public EditorTest, public ::testing::WithParamInterface<Stroke> {};

TEST_P(LineDrawing, LaysAndJoinsLines) {
  const Stroke& s = GetParam();
  std::map<char, Bytes> symbols;
  // An empty start stores no symbol A, so the editor opens on an empty grid.
  if (!s.start.empty()) symbols['A'] = BlockSymbol(s.start);
  Start(FontWithSymbols("LINES", kBlockFont, symbols));
  Edit('A');
  GoTo(s.column, s.row);
  // For example, set 7 presses Alt-F7 and set 12 presses Ctrl-F2.
  if (s.set != 1)
    h->press(pc::scan::fKey(s.set <= 10 ? s.set : s.set - 10),
             s.set <= 10 ? pc::mod::kAlt : pc::mod::kCtrl);
  Keys(s.keys);
  for (int r = 1; r <= kGridHeight; ++r) {
    // With a five-row result, rows 6 to 12 are compared with "", which Padded turns into 30
    // blanks.
    const std::string expected = r <= static_cast<int>(s.result.size()) ? s.result[r - 1] : "";
    EXPECT_EQ(GridRow(r), Padded(expected)) << "row " << r;
  }
}

// Fills all twelve grid rows, so a stroke in row 12 would show if anything scrolled the grid.
const std::vector<std::string> kTwelveRows = {"1", "2", "3", "4",  "5",  "6",
                                              "7", "8", "9", "10", "11", "12"};
// The twelve rows with the last one replaced, for the expected grid of a stroke in row 12.
std::vector<std::string> TwelveRowsEndingIn(const std::string& last) {
  std::vector<std::string> rows = kTwelveRows;
  rows.back() = last;
  return rows;
}

// Each stroke: name; start grid; cursor column and row; function key set; keys; resulting grid.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Strokes, LineDrawing,
    ::testing::Values(
        Stroke{"AStrokeNeverMarksItsStart", {}, 5, 5, 1, "M>>>",
               {"", "", "", "", "     ───"}},
        Stroke{"TurningDownBendsACorner", {}, 5, 5, 1, "M>>>vv",
               {"", "", "", "", "     ──┐",
                                "       │",
                                "       │"}},
        Stroke{"TurningLeftBendsAgain", {}, 5, 5, 1, "M>>>vv<",
               {"", "", "", "", "     ──┐",
                                "       │",
                                "      ─┘"}},
        Stroke{"EnteringALineFromAboveMakesATee", {"", "", "─────"}, 3, 1, 1, "Mvv",
               {"",
                "  │",
                "──┴──"}},
        Stroke{"LeavingItDownwardMakesACross", {"", "", "─────"}, 3, 1, 1, "Mvvv",
               {"",
                "  │",
                "──┼──",
                "  │"}},
        Stroke{"EnteringAVerticalFromTheLeft", {"  │", "  │", "  │"}, 1, 2, 1, "M>>",
               {"  │",
                " ─┤",
                "  │"}},
        Stroke{"LeavingItRightward", {"  │", "  │", "  │"}, 1, 2, 1, "M>>>",
               {"  │",
                " ─┼─",
                "  │"}},
        Stroke{"SingleDownAcrossADouble", {"", "", "═════"}, 3, 1, 1, "Mvv",
               {"",
                "  │",
                "══╧══"}},
        Stroke{"SingleDownThroughADouble", {"", "", "═════"}, 3, 1, 1, "Mvvv",
               {"",
                "  │",
                "══╪══",
                "  │"}},
        Stroke{"DoubleRightAcrossASingle", {"  │", "  │", "  │"}, 1, 2, 2, "M>>",
               {"  │",
                " ═╡",
                "  │"}},
        Stroke{"DoubleRightThroughASingle", {"  │", "  │", "  │"}, 1, 2, 2, "M>>>",
               {"  │",
                " ═╪═",
                "  │"}},
        Stroke{"DoubleCorner", {}, 1, 1, 2, "M>>v",
               {" ═╗",
                "  ║"}},
        Stroke{"SetsBeyondFourDrawSingleLines", {}, 1, 1, 7, "M>>v",
               {" ─┐",
                "  │"}},
        Stroke{"TheLastCellTakesALineAndNothingScrolls", kTwelveRows, 28, 12, 1, "M>>>",
               TwelveRowsEndingIn("12                          ──")},
        Stroke{"AMoveBlockedAtTheEdgeStillBends", {}, 28, 1, 1, "M>>>v",
               {"                            ─┐",
                "                             │"}},
        Stroke{"AReversalPutsNoRuleOnTheCellLeft", {}, 1, 1, 1, "M>><",
               {" ──"}},
        Stroke{"ATypedCharacterStartsANewStroke", {}, 1, 1, 1, "@M>>x>",
               {" ─x ─"}},
        Stroke{"EnterAfterAMoveGoesOnDrawing", {}, 1, 1, 1, "Mv\r",
               {"",
                "│",
                "│"}}),
    [](const auto& test) { return std::string(test.param.name); });
// clang-format on

TEST_F(EditorTest, LinesTakeTheCurrentColour) {
  // A colour font with no symbols, so the editor opens on an empty grid and the colour keys act.
  Start(FontWithSymbols("RAINBOW", kColorFont, {}));
  Edit('A');
  h->pressGrey(pc::scan::kRight, pc::mod::kCtrl);  // white on blue
  Keys("M>>");
  EXPECT_EQ(GridRow(1), Padded(" ──"));
  // Columns 2 and 3 are the cells the stroke laid (column 1 is its start and stays unmarked); both
  // carry the stepped colour.
  EXPECT_EQ(GridAttr(2, 1), 0x1F);
  EXPECT_EQ(GridAttr(3, 1), 0x1F);
  // The mode word sits at status columns 17 to 20, which is substr(16, 4) counted from 0.
  EXPECT_EQ(h->row(25).substr(16, 4), "Draw");
}

}  // namespace
}  // namespace oxfonts
