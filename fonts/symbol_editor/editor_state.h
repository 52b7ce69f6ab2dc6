// What the symbol editor keeps from one symbol to the next for the whole run: the modes the
// user chose, the function key set, and the line drawing state. Everything else is set afresh
// each time a symbol is edited.
#pragma once
#include <cstdint>

namespace oxfonts {

inline constexpr int kFirstKeySet = 1;
inline constexpr int kKeySets = 15;

// Where the line drawing pen stands (see line_drawing.h).
struct LineDrawingState {
  int chosen_style = 1;      // 1 to 4
  uint8_t working_char = 0;  // the box character being built for the cell under the cursor
  int cell_style = 0;        // 0: the cell held no box character; else 1 to 4
  int shape = 1;             // 1 to 11, the shape of the working character
  bool fresh_cell = false;   // the cell held no box character when it was entered
};

struct EditorSettings {
  bool insert_mode = true;
  bool line_drawing = false;
  int key_set = kFirstKeySet;  // 1 to 15: what F1 to F10 type
  bool moved = false;          // the last extended key moved the cursor
  // The position the status line shows; none at the start, so that the first entry draws it.
  int shown_column = 0;
  int shown_row = 0;
  LineDrawingState pen;
};

}  // namespace oxfonts
