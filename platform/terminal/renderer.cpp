#include "platform/terminal/renderer.h"

#include "platform/cp437.h"

namespace term {
namespace {

constexpr int kBlinkBit = 0x80;
constexpr int kBrightBit = 0x08;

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

// Cursor movement: CUP, or shorter forms along the same row or to the next row.
std::string moveCost(const Pen& pen, int row, int column) {
  std::string s;
  if (pen.row == row && pen.column >= 0 && !pen.pending_wrap) {
    if (pen.column == column) return s;
    if (column == 0) return "\r";
    if (column > pen.column) {
      const int n = column - pen.column;
      s = "\x1b[";
      if (n > 1) appendNumber(s, n);
      s += 'C';
      return s;
    }
  }
  if (column == 0 && pen.row >= 0 && row == pen.row + 1 && pen.column >= 0) return "\r\n";
  s = "\x1b[";
  appendNumber(s, row + 1);
  if (column > 0) {
    s += ';';
    appendNumber(s, column + 1);
  }
  s += 'H';
  return s;
}

std::string glyph(uint16_t cell) {
  return pc::cp437::toUtf8(static_cast<uint8_t>(cell & 0xFF));
}

}  // namespace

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

std::string renderFrame(const Frame& before, const Frame& after, Pen& pen) {
  std::string out;
  const bool full = !pen.known || before.columns != after.columns || before.rows != after.rows ||
                    before.cells.size() != after.cells.size();
  if (!pen.known) pen = Pen{};
  // While cells change the cursor would be seen jumping about: hide it first.
  bool hidden_for_drawing = false;
  for (int row = 0; row < after.rows; ++row) {
    int column = 0;
    while (column < after.columns) {
      const uint16_t cell = after.cell(column, row);
      if (!full && before.cell(column, row) == cell) {
        ++column;
        continue;
      }
      if (!hidden_for_drawing && pen.cursor_visible != 0) {
        out += "\x1b[?25l";
        pen.cursor_visible = 0;
        hidden_for_drawing = true;
      }
      out += moveCost(pen, row, column);
      const int attr = cell >> 8;
      out += colourChange(pen.attribute, attr);
      pen.attribute = attr;
      out += glyph(cell);
      pen.row = row;
      pen.column = column + 1;
      pen.pending_wrap = false;
      if (pen.column >= after.columns) {
        pen.column = after.columns - 1;
        pen.pending_wrap = true;
      }
      ++column;
      if (full) continue;
      // Look ahead: a short gap of unchanged cells in the pen's colour before the next change
      // is cheaper written over than skipped with a cursor move.
      int gap_end = column;
      std::string gap;
      while (gap_end < after.columns && before.cell(gap_end, row) == after.cell(gap_end, row) &&
             (after.cell(gap_end, row) >> 8) == pen.attribute && gap.size() < 4) {
        gap += glyph(after.cell(gap_end, row));
        ++gap_end;
      }
      if (gap_end < after.columns && gap_end > column &&
          before.cell(gap_end, row) != after.cell(gap_end, row) &&
          gap.size() < moveCost(pen, row, gap_end).size()) {
        out += gap;
        pen.column = gap_end;
        column = gap_end;
      }
    }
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
      out += "\x1b[?25h";
      pen.cursor_visible = 1;
    }
  } else if (pen.cursor_visible != 0) {
    out += "\x1b[?25l";
    pen.cursor_visible = 0;
  }
  pen.known = true;
  return out;
}

}  // namespace term
