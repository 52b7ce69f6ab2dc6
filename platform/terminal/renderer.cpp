#include "platform/terminal/renderer.h"

#include <string_view>
#include <utility>

#include "platform/core/cp437.h"

namespace term {
namespace {

constexpr int kBlinkBit = 0x80;
constexpr int kBrightBit = 0x08;
constexpr int kBackgroundBits = 0x70;
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
// Erase to the end of the line: the terminal fills the rest of the row with its current
// background, as terminals with background colour erase (xterm, tmux, VTE, the Linux console) do.
constexpr std::string_view kEraseLine = "\x1b[K";
// Up to this many cells back, backspaces are shorter than a cursor move.
constexpr int kMaxBackspaces = 3;
// The screen is cleared in grey on black before a full redraw; cells that look so are skipped.
constexpr int kClearAttribute = 0x07;
constexpr uint16_t kClearedCell = kClearAttribute << 8 | ' ';
constexpr std::string_view kClearScreen = "\x1b[2J";
// The VT100 line-drawing set in place of ASCII, and ASCII back.
constexpr std::string_view kLineDrawingIn = "\x1b(0";
constexpr std::string_view kLineDrawingOut = "\x1b(B";
// Drawing one colour after another is tried for screens of a few colours (menus, dialogs),
// not for art of dozens, where it would not pay for the time.
constexpr size_t kMaxColourPasses = 8;
constexpr uint8_t kFirstNonAscii = 0x80;

// PC colours number red as 4 and blue as 1, terminals the other way round.
int ansiColour(int pc) {
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}
int foregroundCode(int attr) {
  return ((attr & kBrightBit) ? 90 : 30) + ansiColour(attr & 7);
}
int backgroundCode(int attr) {
  return 40 + ansiColour((attr >> 4) & 7);
}

void appendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

std::string cursorForward(int n) {
  std::string s = "\x1b[";
  if (n > 1) appendNumber(s, n);
  s += 'C';
  return s;
}

// Cursor movement: CUP, or shorter forms along the same row or to the next row.
std::string moveCost(const Pen& pen, int row, int column) {
  std::string s;
  if (pen.row == row && pen.column >= 0 && !pen.pending_wrap) {
    if (pen.column == column) return s;
    if (column == 0) return "\r";
    if (column < pen.column) {
      const int n = pen.column - column;
      if (n <= kMaxBackspaces) return std::string(static_cast<size_t>(n), '\b');
      s = "\x1b[";
      appendNumber(s, n);
      s += 'D';
      return s;
    }
    return cursorForward(column - pen.column);
  }
  s = "\x1b[";
  if (row > 0 || column > 0) appendNumber(s, row + 1);
  if (column > 0) {
    s += ';';
    appendNumber(s, column + 1);
  }
  s += 'H';
  if (pen.row >= 0 && row == pen.row + 1 && pen.column >= 0) {
    std::string next_row = "\r\n";
    if (column > 0) next_row += cursorForward(column);
    if (next_row.size() < s.size()) return next_row;
  }
  return s;
}

// `cell`'s character as the locale's character set writes it: UTF-8, the set's own byte, or
// its ASCII stand-in.
std::string glyph(const Abilities& abilities, uint16_t cell) {
  const uint8_t ch = cell & 0xFF;
  if (abilities.charset.utf8) return pc::cp437::toUtf8(ch);
  const std::string& own = abilities.charset.own[ch];
  return own.empty() ? std::string(1, standIn(ch)) : own;
}

bool blank(uint16_t cell) {
  const uint8_t ch = cell & 0xFF;
  return ch == ' ' || ch == 0 || ch == 0xFF;
}

// The character the terminal draws `cell` with in its line-drawing set, 0 where it is not drawn
// from the set: in UTF-8 never (terminals differ on the set there: PuTTY ignores it, mlterm
// draws blanks in it as missing glyphs), nor where the locale's own set has the character.
char inLineDrawing(const Abilities& abilities, uint16_t cell) {
  const uint8_t ch = cell & 0xFF;
  if (abilities.charset.utf8 || !abilities.charset.own[ch].empty()) return 0;
  const char c = lineDrawingCharacter(ch);
  return c != 0 && abilities.line_drawing.find(c) != std::string::npos ? c : 0;
}

// `cell` in the pen's character set; empty where the set must change first. In the
// line-drawing set only its own characters are written, not even blanks: terminals differ on
// the rest (tmux takes `0` and `+` for blocks and arrows, mlterm draws blanks as boxes).
std::string written(const Pen& pen, const Abilities& abilities, uint16_t cell) {
  if (!pen.line_drawing) return glyph(abilities, cell);
  if (const char c = inLineDrawing(abilities, cell)) return std::string(1, c);
  return {};
}

// A cell that shows nothing but a black background: what erasing in black leaves behind.
bool blackBlank(uint16_t cell) {
  return blank(cell) && ((cell >> 8) & kBackgroundBits) == 0;
}

// Cells the terminal shows alike: the same, or blanks on the same background (a blank's
// foreground colour shows nowhere).
bool looksSame(uint16_t a, uint16_t b) {
  return a == b || (blank(a) && blank(b) && ((a ^ b) >> 8 & kBackgroundBits) == 0);
}

// The colour to write `cell` in: a blank on the pen's background needs no change of colour.
int drawingAttribute(const Pen& pen, uint16_t cell) {
  if (pen.attribute >= 0 && blank(cell) && ((pen.attribute ^ (cell >> 8)) & kBackgroundBits) == 0)
    return pen.attribute;
  return cell >> 8;
}

// What the terminal shows after clearing it in black: blanks.
Frame clearedFrame(const Frame& like) {
  Frame f;
  f.columns = like.columns;
  f.rows = like.rows;
  f.cells.assign(like.cells.size(), kClearedCell);
  return f;
}

// The first column of the black blanks that end the row (the row's width if it ends otherwise).
int blankTailStart(const Frame& f, int row) {
  int column = f.columns;
  while (column > 0 && blackBlank(f.cell(column - 1, row))) --column;
  return column;
}

struct Drawing {
  bool jumped = false;  // the cursor jumped about
  int colour_changes = 0;
};

// Draws the cells of `after` that differ from `before` (what the terminal shows), the pen
// following along.
Drawing drawCells(const Frame& before, const Frame& after, Pen& pen, const Abilities& abilities,
                  std::string& out) {
  Drawing drawing;
  bool& jumped = drawing.jumped;
  for (int row = 0; row < after.rows; ++row) {
    const int tail = blankTailStart(after, row);
    int column = 0;
    while (column < after.columns) {
      const uint16_t cell = after.cell(column, row);
      if (looksSame(before.cell(column, row), cell)) {
        ++column;
        continue;
      }
      std::string move = moveCost(pen, row, column);
      if (pen.row >= 0 && row == pen.row + 1 && pen.column >= 0 && column > 0 &&
          move.size() > 2 + static_cast<size_t>(column)) {
        // To the next row: the unchanged cells before the change may be shorter written over
        // in the pen's colour than stepped across.
        std::string over = "\r\n";
        for (int c = 0; c < column && over.size() < move.size(); ++c) {
          const uint16_t passed = after.cell(c, row);
          const std::string drawn = written(pen, abilities, passed);
          if (!looksSame(before.cell(c, row), passed) ||
              drawingAttribute(pen, passed) != pen.attribute || drawn.empty()) {
            over.clear();
            break;
          }
          over += drawn;
        }
        if (!over.empty() && over.size() < move.size()) move = over;
      }
      if (!move.empty()) {
        jumped = true;
        pen.pending_wrap = false;
      }
      out += move;
      pen.row = row;
      pen.column = column;
      if (column >= tail) {
        // Only black blanks from here on: one erase instead of the blanks, in a black
        // background (the pen's own colour if it already is).
        const int erase_attr = (pen.attribute >= 0 && (pen.attribute & kBackgroundBits) == 0)
                                   ? pen.attribute
                                   : cell >> 8;
        const std::string colour = colourChange(pen.attribute, erase_attr);
        if (colour.size() + kEraseLine.size() < static_cast<size_t>(after.columns - column)) {
          out += colour;
          out += kEraseLine;
          pen.attribute = erase_attr;
          break;
        }
      }
      const int attr = drawingAttribute(pen, cell);
      if (attr != pen.attribute) ++drawing.colour_changes;
      out += colourChange(pen.attribute, attr);
      pen.attribute = attr;
      const char line = inLineDrawing(abilities, cell);
      if (line != 0 && !pen.line_drawing) {
        out += kLineDrawingIn;
        pen.line_drawing = true;
      } else if (line == 0 && pen.line_drawing) {
        out += kLineDrawingOut;
        pen.line_drawing = false;
      }
      const std::string drawn = written(pen, abilities, cell);
      out += drawn;
      ++column;
      if (abilities.repeat && drawn.size() == 1 && !pen.line_drawing &&
          static_cast<uint8_t>(drawn[0]) < kFirstNonAscii) {
        // A run of cells that look like this one: one repeat instead of the glyphs, where
        // shorter. Only for ASCII characters, the kind the start-up check proved: tmux repeats
        // no other (a rule of ─ would show one cell). Black blanks at the row's end are left to
        // the erase. A repeat stops two cells short of the row's end: emulators disagree on
        // where it leaves the cursor near there (libvterm takes the last column for past the
        // end).
        int run = 0;
        while (column + run < after.columns - 2 && looksSame(cell, after.cell(column + run, row)) &&
               !(column + run >= tail && blackBlank(cell)))
          ++run;
        const std::string repeat = "\x1b[" + std::to_string(run) + "b";
        if (repeat.size() < static_cast<size_t>(run)) {
          out += repeat;
          column += run;
        }
      }
      pen.column = column;
      pen.pending_wrap = false;
      if (pen.column >= after.columns) {
        pen.column = after.columns - 1;
        pen.pending_wrap = true;
      }
      // Look ahead: a short gap of unchanged cells in the pen's colour before the next change
      // is cheaper written over than skipped with a cursor move.
      int gap_end = column;
      std::string gap;
      while (gap_end < after.columns &&
             looksSame(before.cell(gap_end, row), after.cell(gap_end, row)) &&
             drawingAttribute(pen, after.cell(gap_end, row)) == pen.attribute && gap.size() < 4) {
        const std::string passed = written(pen, abilities, after.cell(gap_end, row));
        if (passed.empty()) break;
        gap += passed;
        ++gap_end;
      }
      if (gap_end < after.columns && gap_end > column &&
          !looksSame(before.cell(gap_end, row), after.cell(gap_end, row)) &&
          gap.size() < moveCost(pen, row, gap_end).size()) {
        out += gap;
        pen.column = gap_end;
        column = gap_end;
      }
    }
  }
  return drawing;
}

// The order of colour passes for drawing `after` over `before`: the attributes of the changed
// cells by first appearance, a blank going with the first colour of its background (a blank's
// foreground shows nowhere). Each changed cell's pass is in `pass_of`. Past the most passes
// worth trying the count stops.
std::vector<int> colourPasses(const Frame& before, const Frame& after, std::vector<int>& pass_of) {
  std::vector<int> order;
  pass_of.assign(after.cells.size(), -1);
  auto passFor = [&](int attribute, bool any_foreground) {
    for (size_t p = 0; p < order.size(); ++p)
      if (order[p] == attribute ||
          (any_foreground && ((order[p] ^ attribute) & kBackgroundBits) == 0))
        return static_cast<int>(p);
    order.push_back(attribute);
    return static_cast<int>(order.size() - 1);
  };
  for (const bool blanks : {false, true})
    for (size_t i = 0; i < after.cells.size() && order.size() <= kMaxColourPasses; ++i)
      if (blank(after.cells[i]) == blanks && !looksSame(before.cells[i], after.cells[i]))
        pass_of[i] = passFor(after.cells[i] >> 8, blanks);
  return order;
}

}  // namespace

char lineDrawingCharacter(uint8_t ch) {
  // The box characters B3h-DAh by their shape, double and mixed lines as single ones (the set
  // has no double lines): │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐ └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧ ╨ ╤ ╥ ╙ ╘
  // ╒ ╓ ╫ ╪ ┘ ┌.
  static constexpr std::string_view kBoxes = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
  constexpr uint8_t kFirstBox = 0xB3;
  if (ch >= kFirstBox && ch < kFirstBox + kBoxes.size()) return kBoxes[ch - kFirstBox];
  // ▒ ° ± π £ ·. Not ≤ and ≥ (`y`, `z`): terminals draw the slanted forms ⩽ and ⩾.
  static constexpr std::pair<uint8_t, char> kDrawn[] = {{0xB1, 'a'}, {0xF8, 'f'}, {0xF1, 'g'},
                                                        {0xE3, '{'}, {0x9C, '}'}, {0xFA, '~'}};
  for (const auto& [pc, vt100] : kDrawn)
    if (pc == ch) return vt100;
  return 0;
}

std::string colourChange(int from, int to) {
  std::string s = "\x1b[";
  if (from < 0) {
    // From an unknown state: reset everything else (bold, underline) on the way.
    s += "0;";
    appendNumber(s, foregroundCode(to));
    s += ';';
    appendNumber(s, backgroundCode(to));
    if (to & kBlinkBit) s += ";5";
    s += 'm';
    return s;
  }
  if (from == to) return {};
  bool first = true;
  auto param = [&](int n) {
    if (!first) s += ';';
    appendNumber(s, n);
    first = false;
  };
  if ((from ^ to) & kBlinkBit) param((to & kBlinkBit) ? 5 : 25);
  if ((from ^ to) & 0x0F) param(foregroundCode(to));
  if ((from ^ to) & 0x70) param(backgroundCode(to));
  s += 'm';
  return s;
}

std::string renderFrame(const Frame& shown, const Frame& after, Pen& pen,
                        const Abilities& abilities) {
  const bool full = !pen.known || shown.columns != after.columns || shown.rows != after.rows ||
                    shown.cells.size() != after.cells.size();
  if (!pen.known) pen = Pen{};
  const int cursor_was_visible = pen.cursor_visible;
  std::string out;
  // Whether drawing jumps the cursor about; only then is it hidden while the cells change.
  bool jumped = pen.row < 0;
  // A full redraw clears the screen first and then draws what differs from a cleared screen.
  Frame cleared;
  if (full) {
    cleared = clearedFrame(after);
    out += colourChange(pen.attribute, kClearAttribute);
    out += kClearScreen;
    pen.attribute = kClearAttribute;
  }
  const Frame& before = full ? cleared : shown;
  // In the order of the screen, or one colour after another, skipping what a later pass
  // draws (a menu of letters and names in two colours changes colour twice a row the first
  // way): whichever is shorter.
  Pen in_order = pen;
  std::string drawn = out;
  const Drawing drawing = drawCells(before, after, in_order, abilities, drawn);
  bool jumped_in_order = drawing.jumped;
  // Each pass changes colour at least once: passes pay only where the screen's order changes
  // colour more often than there are colours (never for a few typed characters).
  std::vector<int> pass_of;
  const std::vector<int> passes =
      drawing.colour_changes > 2 ? colourPasses(before, after, pass_of) : std::vector<int>{};
  if (passes.size() > 1 && passes.size() <= kMaxColourPasses &&
      static_cast<size_t>(drawing.colour_changes) > passes.size()) {
    Pen by_colour = pen;
    std::string drawn_by_colour = out;
    bool jumped_by_colour = false;
    Frame step = before;
    for (size_t p = 0; p < passes.size(); ++p) {
      Frame next = step;
      for (size_t i = 0; i < next.cells.size(); ++i)
        if (pass_of[i] == static_cast<int>(p)) next.cells[i] = after.cells[i];
      jumped_by_colour |= drawCells(step, next, by_colour, abilities, drawn_by_colour).jumped;
      step = std::move(next);
    }
    if (drawn_by_colour.size() < drawn.size()) {
      drawn = std::move(drawn_by_colour);
      in_order = by_colour;
      jumped_in_order = jumped_by_colour;
    }
  }
  out = std::move(drawn);
  pen = in_order;
  jumped = jumped || jumped_in_order;
  // Whatever is written next (the host's own text, the way out) finds ASCII in place.
  if (pen.line_drawing) {
    out += kLineDrawingOut;
    pen.line_drawing = false;
  }
  const bool drew = !out.empty();
  const bool hide_while_drawing = drew && jumped && cursor_was_visible != 0;
  if (hide_while_drawing) {
    out.insert(0, kHideCursor);
    pen.cursor_visible = 0;
  }
  const bool block = after.cursor_block;
  if (after.cursor_visible) {
    out += moveCost(pen, after.cursor_row, after.cursor_column);
    pen.row = after.cursor_row;
    pen.column = after.cursor_column;
    pen.pending_wrap = false;
    if (pen.cursor_block != static_cast<int>(block)) {
      out += block ? "\x1b[2 q" : "\x1b[4 q";
      pen.cursor_block = block;
    }
    if (pen.cursor_visible != 1) {
      out += kShowCursor;
      pen.cursor_visible = 1;
    }
  } else if (pen.cursor_visible != 0) {
    out += kHideCursor;
    pen.cursor_visible = 0;
  }
  pen.known = true;
  return out;
}

}  // namespace term
