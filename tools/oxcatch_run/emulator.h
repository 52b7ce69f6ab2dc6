// The command's screen as its terminal shows it. libvterm's parser and terminal state (cursor,
// modes, margins, pen) draw onto rows of our own: a line feed at the bottom turns a table of
// rows instead of moving every cell, so the screen keeps pace with the terminal. Runs of text
// in characters of one column that never combine (ASCII, Latin letters, box characters), most
// of what commands write, go straight onto the rows while nothing in the terminal's state
// (insert mode, another character set, a wrap due) would change them; libvterm then takes only
// the cursor's move and the run's last character. Everything fed passes the
// feed guard first, so no input can break the parser.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/oxcatch_run/cells.h"

namespace oxcatch_run {

// One cell as the command drew it.
struct EmulatedCell {
  char32_t character = 0;  // 0: never written; kWideRight: the right half of a wide character
  char32_t accent = 0;     // the first combining character that followed it
  Colour foreground;
  Colour background;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool concealed = false;
};
inline constexpr char32_t kWideRight = 0xFFFFFFFF;

// The ways past libvterm for what commands write most: runs of narrow characters drawn straight
// onto the rows as above, and SGR sequences of the common forms read into the pen here. With
// kOff everything goes through libvterm's state: the reference the shortcuts must match.
enum class Shortcuts { kOn, kOff };

class Emulator {
 public:
  Emulator(int rows, int columns, Shortcuts shortcuts = Shortcuts::kOn);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(std::string_view bytes);
  void resize(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  const EmulatedCell& cell(int row, int column) const;
  int cursorRow() const { return cursor_row_; }
  int cursorColumn() const { return cursor_column_; }
  // The cells as PC text cells, the screen the capture writers take.
  Screen screen() const;
  // The bytes that draw a row again as the command drew it (the cursor is left after it).
  std::string redrawRow(int row) const;
  // The bytes that put the cursor and the pen back where the command left them.
  std::string restoreCursor() const;

  // The callbacks of libvterm's state, public for the C glue that calls them.
  struct Glue;

 private:
  struct Buffer {
    std::vector<EmulatedCell> cells;
    std::vector<int> row_of;  // screen row -> row of `cells`
  };
  EmulatedCell* rowCells(int row);
  const EmulatedCell* rowCells(int row) const;
  void draw(EmulatedCell& cell, char32_t character, char32_t accent) const;
  // Draws a run of narrow characters straight onto the rows as far as it safely can and moves
  // libvterm's cursor past them: the bytes drawn, the rest left for libvterm.
  size_t drawText(std::string_view run, int characters);
  // Sets the pen from an SGR sequence's parameters as libvterm would, when they are of the
  // common forms (numbers and semicolons, colours of 256 or 24-bit whole); false for libvterm to
  // read them.
  bool setPen(std::string_view parameters);
  // libvterm's own pen, which the shortcut leaves behind, made the pen again before libvterm
  // saves it with the cursor or reads an SGR sequence.
  void syncPen();
  void blank(int row, int from, int to);
  void scroll(int top, int bottom, int downward);
  void reset(Buffer& buffer) const;

  struct VTermHolder;
  std::unique_ptr<VTermHolder> vterm_;
  int rows_;
  int columns_;
  Buffer buffers_[2];
  int active_ = 0;  // 1 on the alternate screen
  EmulatedCell pen_;
  bool reverse_screen_ = false;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  std::array<char32_t, 6> last_glyph_{};  // the last character drawn, for REP
  const Shortcuts shortcuts_;
  bool vterm_pen_behind_ = false;
  // Whether libvterm may owe a wrap: its last character went into the last column and the
  // cursor has not moved from there since (or a resize left it unknown).
  bool wrap_due_ = false;
  int wrap_row_ = -1;
  int wrap_column_ = -1;
};

}  // namespace oxcatch_run
