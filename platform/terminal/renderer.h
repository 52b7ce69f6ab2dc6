// PC text screens to terminal output. A frame is what the PC shows; the renderer writes the
// bytes that turn the terminal from one frame into the next: only changed cells, colour
// changes only where the colour changes, the cursor last.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/charset.h"

namespace term {

struct Frame {
  int columns = 0;
  int rows = 0;
  std::vector<uint16_t> cells;  // row after row: character low byte, attribute high byte
  int cursor_column = 0;        // 0-based
  int cursor_row = 0;
  bool cursor_visible = true;
  bool cursor_block = false;  // a tall cursor (insert mode) rather than an underline

  uint16_t cell(int column, int row) const {
    return cells[static_cast<size_t>(row * columns + column)];
  }
  friend bool operator==(const Frame&, const Frame&) = default;
};

// What the terminal is known to be showing between two renders. A default Pen knows nothing:
// the next render draws everything and sets colour, cursor and its shape from scratch.
struct Pen {
  bool known = false;
  int attribute = -1;  // the PC attribute the terminal's colours stand at, -1 unknown
  int row = -1;        // where the terminal's cursor is, -1 unknown
  int column = -1;
  bool pending_wrap = false;  // the cursor stands past the last column written
  int cursor_visible = -1;
  int cursor_block = -1;
  bool line_drawing = false;  // the line-drawing set is in; every frame ends with it out
};

// What the terminal can do beyond what every terminal the programs run in does.
struct Abilities {
  // REP (CSI n b) writes the ASCII character just written n times more. Only where the
  // terminal proved it at start-up: terminfo's `rep` is trusted wrongly by urxvt and others.
  bool repeat = false;
  // The VT100 line-drawing characters (`q` for ─, `x` for │, ...) the terminal draws after
  // ESC ( 0, as its description's `acsc` lists them; empty where it has none. Used only
  // outside UTF-8, for the lines the locale's character set lacks.
  std::string line_drawing;
  Charset charset;  // the locale's: UTF-8, or a one-byte set with stand-ins
};

// The VT100 line-drawing character that draws the code page 437 character `ch`, 0 for none.
char lineDrawingCharacter(uint8_t ch);

// The bytes that change the terminal from `before` (what it shows; ignored when the pen is not
// known or the size differs) to `after`; the pen follows along. Rows and columns start at the
// terminal's top left corner.
std::string renderFrame(const Frame& before, const Frame& after, Pen& pen,
                        const Abilities& abilities = {});

// The shortest colour change from one PC attribute to another (-1: from unknown).
std::string colourChange(int from, int to);

}  // namespace term
