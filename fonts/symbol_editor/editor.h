// The symbol editor's working state while one symbol is edited, and the operations its line
// drawing and dialogs share with the main loop.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fonts/library/library.h"
#include "fonts/symbol_editor/editor_state.h"

namespace oxfonts {

enum class Direction : uint8_t { kNone, kUp, kDown, kLeft, kRight };

struct TextWindow {
  int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;
};

inline constexpr size_t kScreenBytes = 2 * kScreenColumns * kScreenRows;  // 4000

struct Editor {
  Editor(Library& library) : lib(library), kit(library.kit), keep(library.editor) {}
  Library& lib;
  Kit& kit;
  EditorSettings& keep;  // what survives from one symbol to the next
  int column = 1;        // edit cursor in the grid, 1 to 30
  int row = 1;           // 1 to 12
  uint8_t colour = attr::kWhite;
  bool changed = false;
  bool redraw_status = true;
  bool exit = false;
  bool warn_cut = false;  // the symbol is larger than the grid, and the user has not been told
  Direction move = Direction::kNone;
  Direction previous = Direction::kNone;
  TextWindow remembered;
  std::array<uint8_t, kScreenBytes> overlay{};
  uint8_t key = 0;

  bool colourFont() const { return lib.header.type == kColorFont; }
  bool outlineFont() const { return lib.header.type == kOutlineFont; }
};

// n right-aligned in `width` places ("( 1, 1)", " 7").
std::string RightAligned(int n, int width = 2);

// A grid cell (character low byte, attribute high byte), column 1..30, row 1..12.
uint16_t GridCell(const Editor& e, int column, int row);
void SetGridCell(Editor& e, int column, int row, uint16_t cell);
uint16_t CellUnderCursor(const Editor& e);

void UseFullScreen(Editor& e);       // hides the cursor, remembers the window, whole screen
void RestoreEditWindow(Editor& e);   // the remembered window again
void OpenOverlayScreen(Editor& e);   // saves all 4000 bytes, then a clear yellow screen
void CloseOverlayScreen(Editor& e);  // the window and the 4000 bytes as they were
void PlaceCharacter(Editor& e, uint8_t ch);
uint8_t ConfirmContinue(Editor& e, std::string_view message);  // 'Y' or 'N'
// The question and "? (Y/N) " on the message row, which is left empty: 'Y' or 'N'.
uint8_t AskOnMessageRow(Editor& e, std::string_view question);

}  // namespace oxfonts
