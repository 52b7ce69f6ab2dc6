/*
 * Runs the symbol editor. The grid is text screen memory itself: the symbol is drawn into a 30 by
 * 12 console window, GridCell and SetGridCell read and write those screen cells, and EncodeGrid
 * encodes the same area. EditSymbol draws the screen, then loops until e.exit is set. Each pass
 * refreshes the status line and joins lines in the cell just entered. It then hands a plain key to
 * HandleCharacter, or, after the extended prefix, runs JoinOnLeave before HandleExtended moves the
 * cursor. Dialogs switch to the whole screen and back through UseFullScreen and RestoreEditWindow,
 * which share e.remembered.
 */
#include "fonts/symbol_editor/symbol_editor.h"

#include <algorithm>
#include <memory>
#include <string>

#include "fonts/console/kit.h"
#include "fonts/library/symbols.h"
#include "fonts/symbol_editor/colour.h"
#include "fonts/symbol_editor/dialogs.h"
#include "fonts/symbol_editor/editor.h"
#include "fonts/symbol_editor/function_keys.h"
#include "fonts/symbol_editor/line_drawing.h"
#include "platform/core/bios_data.h"
#include "platform/core/cpu.h"
#include "platform/core/interrupts.h"
#include "platform/core/keys.h"
#include "platform/devices/keyboard.h"
#include "platform/machine/machine.h"

namespace oxfonts {

namespace {

constexpr uint8_t kBlank = 0x20;
// Del and Backspace shift the row left and fill column 30 with a white blank, whatever the current
// colour.
constexpr uint16_t kBlankCell = attr::kWhite << 8 | kBlank;  // what Del leaves at column 30

// The editor screen: a light shade over rows 1 to 23, the frame around the grid.
constexpr uint16_t kShadeCell = 0x08 << 8 | 0xB0;
// Rows 24 and 25 stay unshaded for the message and status lines.
constexpr uint16_t kShadedRows = 23;
constexpr uint8_t kFrameAttribute = 0x03;
// The frame's side characters stand one column outside the grid on each side.
constexpr int kFrameLeft = kGridLeft - 1;
constexpr uint8_t kHorizontalLine = 0xC4;
constexpr uint8_t kVerticalLine = 0xB3;

// The status line, row 25, and the help hint on row 24.
constexpr uint8_t kPositionAttribute = 0x0C;
constexpr int kColourSampleColumn = 10;
constexpr int kModeColumn = 17;
constexpr uint8_t kDrawAttribute = 0x4E;
constexpr uint8_t kInsAttribute = 0x0A;
constexpr uint8_t kKeyLabelAttribute = 0x1E;
constexpr uint8_t kKeyCharAttribute = 0x1B;
constexpr uint8_t kKeyCharMonoAttribute = 0x7F;
constexpr int kKeyLabelStep = 4;
constexpr int kKeyLabelColumn = 36;  // plus 4 per key
constexpr int kKeyCharColumn = 39;   // plus 4 per key; the tenth's label has two digits

// Keeps the typed answer on screen briefly before the message row is cleared.
constexpr uint32_t kAnswerPauseMs = 200;
constexpr std::string_view kContinue = ".  Continue";
constexpr std::string_view kOutlineRefusal = "Outline font being edited.  Can only use symbols: ";
// What an outline font can hold, as the editor shows it: its 16 glyphs, the descender mark and
// the solid space.
constexpr std::string_view kOutlineSymbols =
    "\x20\xCD\xC4\xB3\xBA\xD5\xBB\xD6\xBF\xC8\xBE\xC0\xBD\xB5\xC7\xFF";
constexpr std::string_view kOutlineMarks = "&\xF7";
constexpr std::string_view kCutWarning =
    "Rows or columns past the frame will be cut if this symbol is saved";

// Keys the editor reads as characters.
namespace ch {
constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kFF = 0xFF;
}  // namespace ch

// Scan codes of the extended keys, beyond the plain grey keys of platform/keys.h.
namespace sc {
constexpr uint8_t kShiftTab = 0x0F;
constexpr uint8_t kAltY = 0x15;
constexpr uint8_t kAltU = 0x16;
constexpr uint8_t kAltI = 0x17;
constexpr uint8_t kAltA = 0x1E;
constexpr uint8_t kAltF = 0x21;
constexpr uint8_t kAltH = 0x23;
constexpr uint8_t kAltX = 0x2D;
constexpr uint8_t kAltC = 0x2E;
constexpr uint8_t kAltM = 0x32;
constexpr uint8_t kCtrlLeft = 0x73;
constexpr uint8_t kCtrlRight = 0x74;
constexpr uint8_t kCtrlEnd = 0x75;
constexpr uint8_t kCtrlPgDn = 0x76;
constexpr uint8_t kCtrlHome = 0x77;
constexpr uint8_t kCtrlPgUp = 0x84;
// Ctrl-Up and Ctrl-Down: the BIOS's codes (8Dh, 91h), the codes some keyboards give them
// (90h, 96h) and those of the editor's own keyboard driver (A0h, A4h).
constexpr uint8_t kCtrlUp[] = {0x8D, 0x90, 0xA0};
constexpr uint8_t kCtrlDown[] = {0x91, 0x96, 0xA4};
}  // namespace sc

// Two bytes per cell, 80 cells per row; for example, column 1 of row 2 is offset 160 from the
// start of screen memory.
pc::FarPtr ScreenAddress(const Kit& kit, int column, int row) {
  return kit.screen_cells + static_cast<uint16_t>(2 * ((row - 1) * kScreenColumns + column - 1));
}

// Grid column c, row r is screen cell r * 80 + c + 343 counted from 0.
pc::FarPtr GridAddress(const Editor& e, int column, int row) {
  return ScreenAddress(e.kit, kGridLeft + column - 1, kGridTop + row - 1);
}

// Asks the BIOS keyboard service for the shift flags; either shift key counts, which is how
// Shift-Space places the solid space.
bool ShiftHeld(Editor& e) {
  pc::Regs r;
  r.setAh(pc::keyboard_fn::kShiftFlags);
  e.kit.machine.interrupt(pc::irq::kKeyboardService, r);
  return r.al() & (pc::shift::kLeftShift | pc::shift::kRightShift);
}

// One frame row: the left character, 30 fill characters in their own attribute, then the right
// character, so grid rows can be blank in the edit colour between frame-coloured sides.
void DrawFrameRow(Editor& e, int row, uint8_t left, uint8_t fill, uint8_t fill_attribute,
                  uint8_t right) {
  Kit& kit = e.kit;
  kit.console.gotoXY(kFrameLeft, row);
  SetColor(kit, kFrameAttribute);
  PutChar(kit, left);
  SetColor(kit, fill_attribute);
  PutText(kit, std::string(kGridWidth, static_cast<char>(fill)));
  SetColor(kit, kFrameAttribute);
  PutChar(kit, right);
}

// Sets up the screen and the per-symbol state; e.keep is left as it was, so modes and the key set
// carry over from the last symbol.
void DrawEditorScreen(Editor& e, uint8_t c) {
  Kit& kit = e.kit;
  SetColor(kit, attr::kWhite);
  // The whole-screen window first, so the clear and the shade reach every row before the window
  // narrows to the grid.
  kit.console.window(1, 1, kScreenColumns, kScreenRows);
  kit.console.clearScreen();
  FillCells(kit, kit.screen_cells, kShadedRows * kScreenColumns, kShadeCell);
  e.colour = attr::kWhite;
  DrawFrameRow(e, kGridTop - 1, 0xDA, kHorizontalLine, kFrameAttribute, 0xBF);
  for (int row = kGridTop; row <= kGridBottom; ++row) {
    DrawFrameRow(e, row, kVerticalLine, kBlank, e.colour, kVerticalLine);
  }
  DrawFrameRow(e, kGridBottom + 1, 0xC0, kHorizontalLine, kFrameAttribute, 0xD9);
  // From here on, console coordinates are grid coordinates: gotoXY(column, row), clearScreen and
  // insertLine act only inside the grid.
  kit.console.window(kGridLeft, kGridTop, kGridRight, kGridBottom);
  SetColor(kit, e.colour);
  DrawSymbol(e.lib, c, kGridLeft, kGridTop, kGridWidth, true, kGridHeight);
  // Makes the first pass of the loop show the cut warning once.
  e.warn_cut = SymbolLargerThan(e.lib, c, kGridWidth, kGridHeight);
  e.column = 1;
  e.row = 1;
  e.exit = false;
  e.redraw_status = true;
  e.move = Direction::kNone;
  e.changed = false;
}

// Clamps the cursor, then redraws only what is needed. The position is redrawn when it moved or on
// a full redraw; the hint, colour sample, mode, insert flag, set number and the ten key characters
// are redrawn only when redraw_status is set.
void UpdateStatusLine(Editor& e) {
  Kit& kit = e.kit;
  EditorSettings& keep = e.keep;
  UseFullScreen(e);
  e.column = std::clamp(e.column, 1, kGridWidth);
  e.row = std::clamp(e.row, 1, kGridHeight);
  // shown_column and shown_row survive from the previous symbol, but DrawEditorScreen sets
  // redraw_status, so the first pass always draws the position.
  if (e.redraw_status || e.column != keep.shown_column || e.row != keep.shown_row) {
    kit.console.gotoXY(1, kStatusRow);
    SetColor(kit, kPositionAttribute);
    PutText(kit, "(" + RightAligned(e.column) + "," + RightAligned(e.row) + ")");
    keep.shown_column = e.column;
    keep.shown_row = e.row;
  }
  if (e.redraw_status) {
    kit.console.gotoXY(1, kMessageRow);
    SetColor(kit, attr::kYellow);
    PutText(kit, "Press ALT-H for Help");
    kit.console.clearToEndOfLine();
    kit.console.gotoXY(kColourSampleColumn, kStatusRow);
    SetColor(kit, e.colour);
    PutText(kit, "Color");
    kit.console.gotoXY(kModeColumn, kStatusRow);
    SetColor(kit, keep.line_drawing ? kDrawAttribute : attr::kYellow);
    PutText(kit, keep.line_drawing ? "Draw" : "Text");
    SetColor(kit, kInsAttribute);
    PutText(kit, keep.insert_mode ? "  Ins" : "     ");
    SetColor(kit, attr::kYellow);
    PutText(kit, "       Set:" + std::to_string(keep.key_set) + " ");
    const uint8_t char_attribute =
        kit.video_mode == kMonochromeMode ? kKeyCharMonoAttribute : kKeyCharAttribute;
    for (int i = 1; i <= kFunctionKeys; ++i) {
      kit.console.gotoXY(kKeyLabelColumn + kKeyLabelStep * i, kStatusRow);
      PutChar(kit, kBlank);
      SetColor(kit, kKeyLabelAttribute);
      PutText(kit, std::to_string(i) + "=");
      // For key 1, the blank is at column 40, "1=" at 41 and 42, and the character at 43. For key
      // 10, "10=" fills 77 to 79, so its character goes to column 80.
      const int column = i < kFunctionKeys ? kKeyCharColumn + kKeyLabelStep * i : kScreenColumns;
      // Written straight into screen memory with its own attribute, not through the console's
      // colour or cursor.
      kit.machine.memory().write16(
          kit.screen_cells +
              static_cast<uint16_t>(2 * ((kStatusRow - 1) * kScreenColumns + column - 1)),
          static_cast<uint16_t>(FunctionKeyChar(keep.key_set, i) | char_attribute << 8));
    }
  }
  // Back to the grid window, with the cursor on the edit position in the edit colour.
  RestoreEditWindow(e);
  e.redraw_status = false;
  SetColor(kit, e.colour);
  kit.console.gotoXY(e.column, e.row);
  ShowCursor(kit);
}

// A symbol from another file may be larger than the grid: what lies past the frame is not
// shown, and saving would drop it. Said once, on the message row until the next key.
void WarnOfCut(Editor& e) {
  Kit& kit = e.kit;
  ErrorBeep(kit);
  UseFullScreen(e);
  kit.console.gotoXY(1, kMessageRow);
  SetColor(kit, attr::kYellow);
  PutText(kit, kCutWarning);
  kit.console.clearToEndOfLine();
  RestoreEditWindow(e);
  SetColor(kit, e.colour);
  kit.console.gotoXY(e.column, e.row);
  ShowCursor(kit);
  // The next UpdateStatusLine repaints the hint over the warning.
  e.redraw_status = true;
  e.warn_cut = false;
}

// A character an outline font can hold: one of its symbols or one of the two marks.
bool StorableInOutline(uint8_t ch) {
  return kOutlineSymbols.find(static_cast<char>(ch)) != std::string_view::npos ||
         kOutlineMarks.find(static_cast<char>(ch)) != std::string_view::npos;
}

// Line drawing lays corners, tees and crosses that an outline font has no code for; they would
// be stored as blanks.
int CellsOutlineCannotStore(const Editor& e) {
  // Counts every grid cell whose character is outside the outline set; the attribute byte is
  // ignored.
  int count = 0;
  for (int row = 1; row <= kGridHeight; ++row) {
    for (int column = 1; column <= kGridWidth; ++column) {
      if (!StorableInOutline(GridCell(e, column, row) & 0xFF)) ++count;
    }
  }
  return count;
}

// Whether Alt-X may leave with the grid as it is: what storing it would lose is said first,
// and the user may go on editing instead.
bool MayStore(Editor& e) {
  // An unchanged grid needs no storing, so Alt-X leaves at once.
  if (!e.changed) return true;
  if (e.outlineFont()) {
    const int lost = CellsOutlineCannotStore(e);
    if (lost > 0) {
      const std::string question = std::to_string(lost) +
                                   (lost == 1 ? " symbol cannot" : " symbols cannot") +
                                   " be stored in an outline font.  Save anyway";
      // 'N' keeps the editor open; 'Y' goes on to the length check.
      if (AskOnMessageRow(e, question) == 'N') return false;
    }
  }
  // Encodes the grid as it would be stored. If the result is longer than kMaxSymbolLength, Alt-X
  // is refused after a full-screen message, and the screen is put back byte for byte.
  if (EncodeGrid(e.lib, kGridLeft, kGridTop, kGridWidth, kGridHeight).size() >
      static_cast<size_t>(kMaxSymbolLength)) {
    OpenOverlayScreen(e);
    AlarmBeep(e.kit);
    WaitForEnter(e.kit, kTooLongMessage);
    CloseOverlayScreen(e);
    e.redraw_status = true;
    return false;
  }
  return true;
}

// For example, column 5: cells 6 to 30 move to 5 to 29, and column 30 gets the white blank.
void DeleteCell(Editor& e, int column) {
  for (int c = column; c < kGridWidth; ++c) SetGridCell(e, c, e.row, GridCell(e, c + 1, e.row));
  SetGridCell(e, kGridWidth, e.row, kBlankCell);
  e.changed = true;
}

// Tests one cell of the cursor's row: whether its character is a blank, whatever its attribute.
bool RowIsBlank(const Editor& e, int column) {
  return (GridCell(e, column, e.row) & 0xFF) == kBlank;
}

void HandleCharacter(Editor& e, uint8_t key) {
  switch (key) {
    case key::kBackspace:
      if (e.column > 1) {
        // Deletes the cell left of the cursor and follows it; at column 1 nothing happens.
        DeleteCell(e, e.column - 1);
        --e.column;
      }
      break;
    case key::kTab:
      // To the next multiple of 10: 7 becomes 10, 10 becomes 20, and 30 becomes 40, which wraps to
      // 1.
      e.column = e.column - e.column % 10 + 10;
      if (e.column > kGridWidth) e.column = 1;
      break;
    case key::kEnter:
      e.column = 1;
      // At row 12, Enter only returns to column 1. It leaves e.move and keep.moved as they were,
      // so with line drawing on the next pass still joins in the new cell.
      if (e.row < kGridHeight) ++e.row;
      break;
    case ch::kCtrlZ:
      ErrorBeep(e.kit);
      break;
    case key::kEsc:
      // Leaves at once if nothing changed; otherwise only on 'Y', with changed cleared so
      // EditSymbol reports no change.
      if (!e.changed) {
        e.exit = true;
      } else if (ConfirmContinue(e, "Changes will be lost") == 'Y') {
        e.exit = true;
        e.changed = false;
      }
      break;
    case ch::kSpace:
      PlaceCharacter(e, ShiftHeld(e) ? kSolidSpaceShown : ch::kSpace);
      break;
    case ch::kFF:
      PlaceCharacter(e, kSolidSpaceShown);
      break;
    default:
      PlaceCharacter(e, key);
  }
}

// Moves the cursor one cell; at the grid's edge the move keeps the direction of the move before.
void Arrow(Editor& e, bool can_move, int& coordinate, int step, Direction d) {
  if (can_move) {
    coordinate += step;
    e.move = d;
  } else {
    e.move = e.previous;
  }
}

// The colour keys act only in colour fonts, and say nothing elsewhere.
void StepColour(Editor& e, int foreground_step, int background_step) {
  if (!e.colourFont()) return;
  SplitColour c = SplitColor(e.colour);
  c.foreground = (c.foreground + foreground_step + kForegrounds) % kForegrounds;
  c.background = (c.background + background_step + kBackgrounds) % kBackgrounds;
  e.colour = JoinColor(c);
  e.redraw_status = true;
}

bool OneOf(uint8_t scan, const uint8_t (&codes)[3]) {
  return std::find(std::begin(codes), std::end(codes), scan) != std::end(codes);
}

void HandleExtended(Editor& e, uint8_t scan) {
  Kit& kit = e.kit;
  EditorSettings& keep = e.keep;
  // F1 to F10 type the character the current set gives that key.
  if (scan >= pc::scan::kF1 && scan < pc::scan::kF1 + kFunctionKeys) {
    PlaceCharacter(e, FunctionKeyChar(keep.key_set, scan - pc::scan::kF1 + 1));
    return;
  }
  // A non-zero result means this key chooses a function key set.
  if (const int set = KeySetOfScan(scan); set != 0) {
    keep.key_set = set;
    e.redraw_status = true;
    return;
  }
  if (OneOf(scan, sc::kCtrlUp)) return StepColour(e, 1, 0);
  if (OneOf(scan, sc::kCtrlDown)) return StepColour(e, -1, 0);
  switch (scan) {
    case pc::scan::kLeft:
      Arrow(e, e.column > 1, e.column, -1, Direction::kLeft);
      break;
    case pc::scan::kRight:
      Arrow(e, e.column < kGridWidth, e.column, 1, Direction::kRight);
      break;
    case pc::scan::kUp:
      Arrow(e, e.row > 1, e.row, -1, Direction::kUp);
      break;
    case pc::scan::kDown:
      Arrow(e, e.row < kGridHeight, e.row, 1, Direction::kDown);
      break;
    case pc::scan::kHome:
      e.column = 1;
      break;
    case pc::scan::kEnd:
      e.column = kGridWidth;
      break;
    case pc::scan::kPgUp:
      e.row = 1;
      break;
    case pc::scan::kPgDn:
      e.row = kGridHeight;
      break;
    case sc::kCtrlPgUp:
      e.column = 1;
      e.row = 1;
      break;
    case sc::kCtrlPgDn:
      e.column = kGridWidth;
      e.row = kGridHeight;
      break;
    case sc::kCtrlHome: {
      int c = 1;
      while (c <= kGridWidth && RowIsBlank(e, c)) ++c;
      e.column = c > kGridWidth ? 1 : c;
      break;
    }
    case sc::kCtrlEnd: {
      int c = kGridWidth;
      while (c >= 1 && RowIsBlank(e, c)) --c;
      // Goes one past the last non-blank cell, capped at 30: a last character at 12 gives 13, at
      // 30 gives 30, and a blank row gives 30.
      e.column = c < 1 ? kGridWidth : std::min(c + 1, kGridWidth);
      break;
    }
    case sc::kShiftTab:
      // Back to the previous tab stop: 1 wraps to 30, 7 goes to 1, 20 to 10 and 25 to 20.
      if (e.column == 1) {
        e.column = kGridWidth;
      } else if (e.column <= 10) {
        e.column = 1;
      } else if (e.column % 10 == 0) {
        e.column -= 10;
      } else {
        e.column -= e.column % 10;
      }
      break;
    case pc::scan::kIns:
      keep.insert_mode = !keep.insert_mode;
      e.redraw_status = true;
      break;
    case pc::scan::kDel:
      DeleteCell(e, e.column);
      break;
    case sc::kAltA:
      if (e.colourFont()) {
        ColorDialog(e);
        e.redraw_status = true;
      }
      break;
    case sc::kAltC:
      if (ConfirmContinue(e, "This will ERASE font symbol") == 'Y') {
        kit.console.clearScreen();  // the grid, in the attribute the question left
        e.changed = true;
      }
      break;
    case sc::kAltF:
      FunctionKeySetsScreen(e);
      break;
    case sc::kAltH:
      HelpScreen(e);
      break;
    case sc::kAltI:
    case sc::kAltY:
      // Inserts or deletes a grid line at the cursor's row inside the grid window; a new blank
      // line takes the white attribute.
      SetColor(kit, attr::kWhite);
      kit.console.gotoXY(1, e.row);
      if (scan == sc::kAltI) {
        kit.console.insertLine();
      } else {
        kit.console.deleteLine();
      }
      e.changed = true;
      break;
    case sc::kAltM:
      keep.line_drawing = !keep.line_drawing;
      // Clearing the move means the first cell after the toggle is not joined.
      e.move = Direction::kNone;
      e.redraw_status = true;
      break;
    case sc::kAltU:
      if (e.colourFont()) {
        // Takes the attribute byte of the cell under the cursor as the edit colour.
        e.colour = static_cast<uint8_t>(CellUnderCursor(e) >> 8);
        e.redraw_status = true;
      }
      break;
    case sc::kAltX:
      // Leaves only if MayStore allows it; otherwise the editor stays open.
      e.exit = MayStore(e);
      break;
    case sc::kCtrlLeft:
      StepColour(e, 0, -1);
      break;
    case sc::kCtrlRight:
      StepColour(e, 0, 1);
      break;
    default:
      ErrorBeep(kit);
  }
}

// True only for an arrow that will move, under the same edge tests Arrow uses. It is decided
// before HandleExtended moves, so JoinOnLeave runs only on real moves.
bool MovesCursor(const Editor& e, uint8_t scan) {
  switch (scan) {
    case pc::scan::kUp:
      return e.row > 1;
    case pc::scan::kDown:
      return e.row < kGridHeight;
    case pc::scan::kLeft:
      return e.column > 1;
    case pc::scan::kRight:
      return e.column < kGridWidth;
    default:
      return false;
  }
}

}  // namespace

// For example, 7 with width 2 gives " 7"; a number wider than `width` is returned unchanged.
std::string RightAligned(int n, int width) {
  std::string s = std::to_string(n);
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
  return s;
}

uint16_t GridCell(const Editor& e, int column, int row) {
  return e.kit.machine.memory().read16(GridAddress(e, column, row));
}

void SetGridCell(Editor& e, int column, int row, uint16_t cell) {
  e.kit.machine.memory().write16(GridAddress(e, column, row), cell);
}

uint16_t CellUnderCursor(const Editor& e) {
  return GridCell(e, e.column, e.row);
}

// Only one window is remembered, so each call must be followed by RestoreEditWindow before the
// next.
void UseFullScreen(Editor& e) {
  pc::Console& console = e.kit.console;
  HideCursor(e.kit);
  e.remembered = {console.windowLeft(), console.windowTop(), console.windowRight(),
                  console.windowBottom()};
  console.window(1, 1, kScreenColumns, kScreenRows);
}

void RestoreEditWindow(Editor& e) {
  e.kit.console.window(e.remembered.left, e.remembered.top, e.remembered.right,
                       e.remembered.bottom);
}

// The screen bytes are saved before the clear, and CloseOverlayScreen puts back the window, then
// the same bytes.
void OpenOverlayScreen(Editor& e) {
  e.kit.machine.memory().read(e.kit.screen_cells, e.overlay);
  UseFullScreen(e);
  SetColor(e.kit, attr::kYellow);
  e.kit.console.clearScreen();
}

void CloseOverlayScreen(Editor& e) {
  RestoreEditWindow(e);
  e.kit.machine.memory().write(e.kit.screen_cells, e.overlay);
}

// In an outline font, a character that cannot be stored is refused: the refusal and the allowed
// symbols are shown, and the function waits until a key is available. Otherwise, insert mode
// shifts cells 29 down to the cursor one place right, dropping column 30's cell, before the
// character is written. At column 30 nothing shifts and the cell is overwritten.
void PlaceCharacter(Editor& e, uint8_t c) {
  Kit& kit = e.kit;
  if (e.outlineFont() && !StorableInOutline(c)) {
    ErrorBeep(kit);
    UseFullScreen(e);
    kit.console.gotoXY(1, kMessageRow);
    kit.console.clearToEndOfLine();
    PutText(kit, kOutlineRefusal);
    PutText(kit, kOutlineSymbols);
    PutText(kit, kOutlineMarks);
    e.redraw_status = true;
    while (!kit.console.keyPressed()) {
    }
    RestoreEditWindow(e);
    return;
  }
  if (e.keep.insert_mode && e.column < kGridWidth) {
    for (int col = kGridWidth - 1; col >= e.column; --col) {
      SetGridCell(e, col + 1, e.row, GridCell(e, col, e.row));
    }
  }
  // Stores the character with the current edit colour as its attribute.
  SetGridCell(e, e.column, e.row, static_cast<uint16_t>(c | e.colour << 8));
  if (e.column < kGridWidth) ++e.column;
  e.changed = true;
  // Ends any line stroke, so the next arrow after a typed character starts a new stroke.
  e.move = Direction::kNone;
}

uint8_t ConfirmContinue(Editor& e, std::string_view message) {
  return AskOnMessageRow(e, std::string(message) + std::string(kContinue));
}

// Asks on the whole screen, pauses so the answer shows, clears the message row, then restores the
// grid window.
uint8_t AskOnMessageRow(Editor& e, std::string_view question) {
  Kit& kit = e.kit;
  UseFullScreen(e);
  const uint8_t answer = AskYesNo(kit, question);
  kit.console.delay(kAnswerPauseMs);
  HideCursor(kit);
  kit.console.gotoXY(1, kMessageRow);
  kit.console.clearToEndOfLine();
  RestoreEditWindow(e);
  return answer;
}

// Returns true only when Alt-X leaves after a change; Esc either leaves an unchanged grid or
// clears changed.
bool EditSymbol(Library& lib, uint8_t c) {
  auto e = std::make_unique<Editor>(lib);
  DrawEditorScreen(*e, c);
  EditorSettings& keep = e->keep;
  while (!e->exit) {
    UpdateStatusLine(*e);
    // Joins lines in the cell the last moving arrow entered, once the status line has placed the
    // cursor there.
    if (keep.line_drawing && keep.moved) JoinOnEntry(*e);
    if (e->warn_cut) WarnOfCut(*e);
    e->key = e->kit.console.readKey();
    // A plain key leaves keep.moved as it was. PlaceCharacter clears e.move, so JoinOnEntry then
    // draws nothing, but Enter keeps the stroke going.
    if (e->key != key::kExtended) {
      HandleCharacter(*e, e->key);
      continue;
    }
    e->key = e->kit.console.readKey();
    keep.moved = MovesCursor(*e, e->key);
    if (keep.line_drawing && keep.moved) JoinOnLeave(*e, e->key);
    // previous lets a blocked arrow keep its direction. Clearing move means every extended key
    // other than a moving arrow ends the stroke.
    e->previous = e->move;
    e->move = Direction::kNone;
    HandleExtended(*e, e->key);
  }
  // On exit, colour 0, the whole-screen window and a hidden cursor for the caller.
  SetColor(lib.kit, 0);
  lib.kit.console.window(1, 1, kScreenColumns, kScreenRows);
  HideCursor(lib.kit);
  return e->changed;
}

}  // namespace oxfonts
