#include "fonts/symbol_editor/line_drawing.h"

#include <array>
#include <string_view>

#include "fonts/console/kit.h"
#include "platform/core/keys.h"

namespace oxfonts {

namespace {

// Shapes by the lines they hold.
constexpr int kHorizontal = 5;  // left, right
constexpr int kVertical = 6;    // up, down

// Styles 1 to 4, shapes 1 to 11 each: down-right, down-left, up-right, up-left corners,
// horizontal, vertical, tees opening right, left, up and down, and the cross. Style 1 is single,
// 2 double, 3 double across with single down, 4 single across with double down.
constexpr std::string_view kBoxCharacters =
    "\xDA\xBF\xC0\xD9\xC4\xB3\xC3\xB4\xC1\xC2\xC5"
    "\xC9\xBB\xC8\xBC\xCD\xBA\xCC\xB9\xCA\xCB\xCE"
    "\xD5\xB8\xD4\xBE\xCD\xB3\xC6\xB5\xCF\xD1\xD8"
    "\xD6\xB7\xD3\xBD\xC4\xBA\xC7\xB6\xD0\xD2\xD7";
static_assert(kBoxCharacters.size() == kLineStyles * kShapes);
constexpr uint8_t kFirstBoxCharacter = 0xB3;
constexpr uint8_t kLastBoxCharacter = 0xDA;

// A rule is four (from, to) shape pairs, tried in order; the first whose from-shape is the
// working character changes it.
struct Pair {
  int from, to;
};
using Rule = std::array<Pair, 4>;
constexpr int kNoRule = 0;
constexpr std::array<Rule, 12> kJoinRules = {{
    {{{3, 7}, {4, 8}, {5, 10}, {9, 11}}},  // 1: add a line going down
    {{{1, 7}, {2, 8}, {5, 9}, {10, 11}}},  // 2: add a line going up
    {{{2, 10}, {4, 9}, {6, 7}, {8, 11}}},  // 3: add a line going right
    {{{1, 10}, {3, 9}, {6, 8}, {7, 11}}},  // 4: add a line going left
    {{{5, 3}, {1, 7}, {2, 8}, {10, 11}}},  // 5: leave upward after arriving leftward
    {{{5, 4}, {1, 7}, {2, 8}, {10, 11}}},  // 6: leave upward after arriving rightward
    {{{5, 1}, {3, 7}, {4, 8}, {9, 11}}},   // 7: leave downward after arriving leftward
    {{{5, 2}, {3, 7}, {4, 8}, {9, 11}}},   // 8: leave downward after arriving rightward
    {{{6, 2}, {1, 10}, {3, 9}, {7, 11}}},  // 9: leave leftward after arriving upward
    {{{6, 4}, {1, 10}, {3, 9}, {7, 11}}},  // 10: leave leftward after arriving downward
    {{{6, 1}, {2, 10}, {4, 9}, {8, 11}}},  // 11: leave rightward after arriving upward
    {{{6, 3}, {2, 10}, {4, 9}, {8, 11}}},  // 12: leave rightward after arriving downward
}};

// Directions as table indexes: up, down, left, right.
constexpr int kDirections = 4;
int Index(Direction d) {
  return static_cast<int>(d) - static_cast<int>(Direction::kUp);
}

// The rule that joins the cell just entered back towards the cell just left, by the move.
constexpr std::array<int, kDirections> kEntryRule = {1, 2, 3, 4};
// Leaving a cell that was fresh: by the arrow key (rows) and the move that brought the cursor
// here (columns); a reversal takes no rule.
constexpr std::array<std::array<int, kDirections>, kDirections> kFreshLeaveRule = {{
    {2, kNoRule, 5, 6},    // Up
    {kNoRule, 1, 7, 8},    // Down
    {9, 10, 4, kNoRule},   // Left
    {11, 12, kNoRule, 3},  // Right
}};
// Leaving a cell that held a line: add the line towards the key.
constexpr std::array<int, kDirections> kLeaveRule = {2, 1, 4, 3};

// Mixed styles: whether a style's horizontal and vertical lines are double.
constexpr std::array<bool, kLineStyles + 1> kDoubleAcross = {false, false, true, true, false};
constexpr std::array<bool, kLineStyles + 1> kDoubleDown = {false, false, true, false, true};
// The style of [double across][double down].
constexpr int kStyleOf[2][2] = {{1, 4}, {3, 2}};

struct Found {
  int style, shape;
};
Found Lookup(uint8_t ch) {
  const size_t p = kBoxCharacters.find(static_cast<char>(ch));
  if (p == std::string_view::npos) return {0, 1};
  return {static_cast<int>(p) / kShapes + 1, static_cast<int>(p) % kShapes + 1};
}

bool Vertical(Direction d) {
  return d == Direction::kUp || d == Direction::kDown;
}

Direction ArrowDirection(uint8_t arrow) {
  switch (arrow) {
    case pc::scan::kUp:
      return Direction::kUp;
    case pc::scan::kDown:
      return Direction::kDown;
    case pc::scan::kLeft:
      return Direction::kLeft;
    default:
      return Direction::kRight;
  }
}

void ApplyJoinRule(LineDrawingState& pen, int rule) {
  if (rule == kNoRule) return;
  for (const Pair& pair : kJoinRules[rule - 1]) {
    if (BoxCharacter(pen.chosen_style, pair.from) == pen.working_char) {
      pen.working_char = BoxCharacter(pen.chosen_style, pair.to);
      pen.shape = pair.to;
      return;
    }
  }
}

// Puts the working character into the cell under the cursor. Where the cell's lines and the
// pen's differ in weight, the line along the move takes the pen's weight and the line across
// keeps the cell's.
void StoreLineCharacter(Editor& e, bool vertical) {
  LineDrawingState& pen = e.keep.pen;
  if (pen.cell_style > 0 && pen.cell_style != pen.chosen_style) {
    const int across = vertical ? pen.cell_style : pen.chosen_style;
    const int down = vertical ? pen.chosen_style : pen.cell_style;
    pen.cell_style = kStyleOf[kDoubleAcross[across]][kDoubleDown[down]];
    pen.shape = Lookup(pen.working_char).shape;
    pen.working_char = BoxCharacter(pen.cell_style, pen.shape);
  }
  SetColor(e.kit, e.colour);
  const uint8_t attribute = e.kit.console.attribute();
  SetGridCell(e, e.column, e.row, static_cast<uint16_t>(pen.working_char | attribute << 8));
  e.changed = true;
}

}  // namespace

uint8_t BoxCharacter(int style, int shape) {
  return static_cast<uint8_t>(kBoxCharacters[(style - 1) * kShapes + shape - 1]);
}

void JoinOnEntry(Editor& e) {
  LineDrawingState& pen = e.keep.pen;
  pen.chosen_style = e.keep.key_set <= kLineStyles ? e.keep.key_set : 1;
  pen.working_char = CellUnderCursor(e) & 0xFF;
  if (e.move == Direction::kNone) return;
  pen.fresh_cell = pen.working_char < kFirstBoxCharacter || pen.working_char > kLastBoxCharacter;
  if (pen.fresh_cell) {
    pen.shape = Vertical(e.move) ? kVertical : kHorizontal;
    pen.cell_style = 0;
  } else {
    const Found found = Lookup(pen.working_char);
    pen.cell_style = found.style;
    pen.shape = found.shape;
  }
  pen.working_char = BoxCharacter(pen.chosen_style, pen.shape);
  ApplyJoinRule(pen, kEntryRule[Index(e.move)]);
  StoreLineCharacter(e, Vertical(e.move));
}

void JoinOnLeave(Editor& e, uint8_t arrow) {
  LineDrawingState& pen = e.keep.pen;
  if (e.move == Direction::kNone) return;  // a stroke never marks the cell it starts in
  if (pen.cell_style > 0 && pen.cell_style != pen.chosen_style) {
    pen.working_char = BoxCharacter(pen.chosen_style, pen.shape);
  }
  const Direction key = ArrowDirection(arrow);
  ApplyJoinRule(
      pen, pen.fresh_cell ? kFreshLeaveRule[Index(key)][Index(e.move)] : kLeaveRule[Index(key)]);
  StoreLineCharacter(e, Vertical(key));
}

}  // namespace oxfonts
