#include "fonts/manager/font_manager.h"

#include <optional>
#include <string>

#include "fonts/library/open.h"
#include "fonts/library/rewrite.h"
#include "fonts/library/symbols.h"
#include "fonts/manager/import_export.h"
#include "fonts/manager/picker.h"
#include "fonts/manager/prompts.h"
#include "fonts/manager/symbol_menu.h"
#include "fonts/symbol_editor/symbol_editor.h"
#include "platform/core/keys.h"
#include "platform/dos/dos.h"
#include "platform/machine/machine.h"

namespace oxfonts {

namespace {

constexpr std::string_view kTitle =
    "OXFONTS - Ornatex Version 4.63 Font Editor\r\n"
    "Banner fonts for Ornatex: view, change, arrange, import and export";
constexpr std::string_view kCommandPrompt =
    "Command: ~V~iew ~C~hange ~M~ove ~D~elete ~I~mport ~E~xport ~N~ew ~R~ename ~Q~uit? ";
constexpr std::string_view kCommandKeys = "VCMDIENRQ";
constexpr size_t kShownLibraryName = 50;
constexpr int kSizeColumnOffset = 17;  // from the letter's column to the size's
constexpr uint32_t kCommandPauseMs = 100;
constexpr uint8_t kMoveToEndKey = 'S';  // never a font's letter
// The count of fonts after which the list's next letter is not the alphabet's (R, then U).
constexpr int kFontsBeforeLetterGap = static_cast<int>(kFontLetters.find('R')) + 1;
constexpr uint8_t kTitleAttribute = attr::kYellow;

// Tenths of a KiB, rounded down but at least 0.1 for any data: "(0.2k)".
std::string SizeText(uint16_t data_size) {
  uint32_t tenths = data_size * 10u / 1024u;
  if (tenths == 0 && data_size != 0) tenths = 1;
  std::string digits = std::to_string(tenths);
  if (digits.size() == 1) digits.insert(0, 1, '0');
  std::string text = "(";
  text.append(digits, 0, digits.size() - 1);
  text.push_back('.');
  text.push_back(digits.back());
  text.append("k)");
  return text;
}

void DrawMainScreen(Library& lib) {
  Kit& kit = lib.kit;
  SetColor(kit, kTitleAttribute);
  kit.console.clearScreen();
  ShowTitle(lib, kTitle);
  PutHighlighted(kit, "Fonts Available in File: ");
  SetColor(kit, attr::kLightGreen);
  PutText(kit, std::string_view(lib.name).substr(0, kShownLibraryName));
  for (int n = 1; n <= lib.font_count; ++n) {
    kit.console.gotoXY(FontEntryColumn(n), FontEntryRow(n));
    SetColor(kit, attr::kLightGreen);
    PutChar(kit, FontLetter(n));
    PutText(kit, ":  ");
    SetColor(kit, attr::kLightCyan);
    PutText(kit, lib.entry(n).name);
    kit.console.gotoXY(FontEntryColumn(n) + kSizeColumnOffset, FontEntryRow(n));
    PutText(kit, SizeText(lib.entry(n).data_size));
    SetColor(kit, kTitleAttribute);
  }
}

// --- Commands ---------------------------------------------------------------------------------

// The position before which the font goes, 0 on Esc. Listed positions are named by their own
// letters; the end position by the next font's letter, or S where the list has no next letter
// for it (after R, and in a full library). A key that moves the font is echoed.
int AskMoveTarget(Library& lib) {
  int end = lib.font_count + 1;
  uint8_t end_key = (lib.font_count == kFontsBeforeLetterGap || lib.font_count == kMaxFonts)
                        ? kMoveToEndKey
                        : FontLetter(end);
  ShowMessage(lib.kit, std::string("Move selected font before font? (A-") +
                           static_cast<char>(end_key) + ",Esc) ");
  for (;;) {
    uint8_t ch = UpperCase(GetKey(lib.kit));
    if (ch == key::kEsc) return 0;
    // Only the end key names the end: with 18 fonts the list letter after R is U, not S.
    int t = ch == end_key ? end : FontPosition(ch);
    if (t >= 1 && (t <= lib.font_count || ch == end_key)) {
      if (t != lib.current_font) PutChar(lib.kit, ch);
      return t;
    }
  }
}

void ViewFont(Library& lib) {
  if (PickFont(lib, "VIEW FONT")) SymbolMenu(lib, kViewTitleWord, kFirstSymbol, false);
}

void ChangeFont(Library& lib) {
  if (!PickFont(lib, "CHANGE FONT")) return;
  for (uint8_t& b : lib.header.reserved) {
    if (b != 0) lib.changed = true;
    b = 0;
  }
  lib.last_symbol = kFirstSymbol;
  for (;;) {
    lib.last_symbol = SymbolMenu(lib, kChangeTitleWord, lib.last_symbol, true);
    if (lib.last_symbol == 0) break;
    if (EditSymbol(lib, lib.last_symbol)) {
      SaveSymbol(lib, lib.last_symbol, kGridLeft, kGridTop, kGridWidth, kGridHeight);
    }
    lib.kit.console.clearScreen();
  }
  if (lib.changed) {
    ClearRows(lib, kStatusRow, kStatusRow);
    ShowMessage(lib.kit, "Saving changes...");
    RewriteLibrary(lib);
  }
}

void MoveFont(Library& lib) {
  if (!PickFont(lib, "MOVE FONT")) return;
  int c = lib.current_font;
  int t = AskMoveTarget(lib);
  if (t == 0 || t == c) return;
  lib.kit.machine.delayMs(kCommandPauseMs);
  DirectoryEntry moved = lib.entry(c);
  int to = t < c ? t : t - 1;
  if (t < c) {
    for (int n = c; n > t; --n) lib.entry(n) = lib.entry(n - 1);
  } else {
    for (int n = c; n < t - 1; ++n) lib.entry(n) = lib.entry(n + 1);
  }
  lib.entry(to) = moved;
  // The moved font is written from memory at its new place, so that a change still pending
  // in it (a rename) reaches the file; afterwards no font is loaded.
  lib.current_font = static_cast<int16_t>(to);
  lib.changed = true;
  RewriteLibrary(lib);
  lib.current_font = kNoFont;
}

void DeleteFont(Library& lib) {
  if (!PickFont(lib, "DELETE FONT")) return;
  int c = lib.current_font;
  std::string question = "Sure you want to DELETE font \"" + lib.entry(c).name + "\"";
  if (AskYesNo(lib.kit, question) == 'Y') {
    for (int n = c; n < lib.font_count; ++n) lib.entry(n) = lib.entry(n + 1);
    lib.entry(lib.font_count) = DirectoryEntry{};
    --lib.font_count;
    lib.changed = true;
    lib.current_font = kNoFont;
    RewriteLibrary(lib);
  }
  lib.kit.machine.delayMs(kCommandPauseMs);
}

void NewFont(Library& lib) {
  Kit& kit = lib.kit;
  if (lib.font_count == kMaxFonts) {
    ErrorBeep(kit);
    ShowMessageAndWait(kit, "Maximum of 34 fonts allowed");
    return;
  }
  ShowTitle(lib, "NEW FONT");
  std::string name = AskFontName(lib);
  if (name.empty()) return;
  RewriteLibrary(lib);
  std::optional<uint32_t> size = lib.dos.seek(lib.file, 0, pc::dos_seek::kFromEnd);
  if (!size) FatalFileError(lib, "Seek");
  lib.current_font = ++lib.font_count;
  lib.entry(lib.font_count) = {name, static_cast<int32_t>(*size), 0};
  lib.header = NewFontHeader(name, kBlockFont, kDefaultSpacing);
  switch (AskKey(kit, "Select font type: (~B~lock, ~O~utline, or ~C~olor) ", "BOC")) {
    case 'O':
      lib.header.type = kOutlineFont;
      break;
    case 'C':
      lib.header.type = kColorFont;
      break;
    default:
      lib.header.type = kBlockFont;
  }
  lib.header.spacing = AskSpacing(lib, kDefaultSpacing);
  lib.changed = true;
}

void RenameFont(Library& lib) {
  if (!PickFont(lib, "RENAME FONT")) return;
  std::string name = AskFontName(lib);
  if (name.empty()) return;
  lib.entry(lib.current_font).name = name;
  lib.changed = true;
}

}  // namespace

void FontManager(Library& lib) {
  static constexpr std::string_view kWords[] = {"View",   "Change", "Move",   "Delete", "Import",
                                                "Export", "New",    "Rename", "Quit"};
  while (!lib.quit_request) {
    DrawMainScreen(lib);
    uint8_t command = AskKey(lib.kit, kCommandPrompt, kCommandKeys);
    PutText(lib.kit, kWords[kCommandKeys.find(static_cast<char>(command))]);
    if (command == 'Q') lib.quit_request = true;
    lib.kit.machine.delayMs(kCommandPauseMs);
    switch (command) {
      case 'V':
        ViewFont(lib);
        break;
      case 'C':
        ChangeFont(lib);
        break;
      case 'M':
        MoveFont(lib);
        break;
      case 'D':
        DeleteFont(lib);
        break;
      case 'N':
        NewFont(lib);
        break;
      case 'I':
        ImportFonts(lib);
        break;
      case 'E':
        ExportFont(lib);
        break;
      case 'R':
        RenameFont(lib);
        break;
      default:
        break;
    }
  }
}

}  // namespace oxfonts
