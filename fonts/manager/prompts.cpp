/*
 * Input and layout helpers for the main screen. EditLine is the one-line editor: it echoes the
 * starting text, filters typed bytes through Accepted, enforces a length limit, handles Backspace,
 * and returns the key that ended it. AskFileName and AskFontName put a prompt on the message line
 * and build on it. FileExists probes a name with a DOS open, while ShowTitle and ClearRows draw
 * the title block and blank a band of rows.
 */
#include "fonts/manager/prompts.h"

#include "fonts/library/open.h"
#include "platform/dos/dos.h"

namespace oxfonts {

namespace {

constexpr size_t kFileNameLength = 60;
constexpr uint8_t kRuleChar = 0xC4;  // ─
constexpr int kRuleLength = 78;

// The characters a name or number may hold: digits, letters, : \ . and ! # $ % & ' ( ) - ^ _
// { } @. Blanks, wildcards, separators and quotes are refused.
bool Accepted(uint8_t ch) {
  return ch == 0x21 || (ch >= 0x23 && ch <= 0x29) || ch == 0x2D || ch == 0x2E ||
         (ch >= 0x30 && ch <= 0x3A) || (ch >= 0x40 && ch <= 0x5A) || ch == 0x5C || ch == 0x5E ||
         ch == 0x5F || (ch >= 0x61 && ch <= 0x7B) || ch == 0x7D;
}

}  // namespace

uint8_t EditLine(Library& lib, std::string& text, bool upper_case, size_t max_length) {
  Kit& kit = lib.kit;
  // The starting text is echoed so the user edits what the caller passed in.
  PutText(kit, text);
  ShowCursor(kit);
  for (;;) {
    uint8_t ch = GetKey(kit);
    // Upper-casing comes before the switch, so Accepted and the stored text both see the
    // upper-case byte.
    if (upper_case) ch = UpperCase(ch);
    switch (ch) {
      case key::kEnter:
        return ch;
      case key::kEsc:
        text.clear();
        return ch;
      case key::kBackspace:
        if (!text.empty()) {
          text.pop_back();
          // Back, blank, back erases the last echoed character and leaves the cursor on its cell.
          PutText(kit, "\b \b");
        }
        break;
      default:
        // Refused bytes and bytes past max_length are dropped without a beep.
        if (Accepted(ch) && text.size() < max_length) {
          text.push_back(static_cast<char>(ch));
          PutChar(kit, ch);
        }
    }
  }
}

std::string AskFileName(Library& lib, std::string_view prompt) {
  ShowMessage(lib.kit, prompt);
  lib.kit.console.gotoXY(1, kStatusRow);
  std::string text;
  // Esc returns empty without normalising.
  if (EditLine(lib, text, true, kFileNameLength) == key::kEsc) return "";
  return NormalizeFileName(text);
}

std::string AskFontName(Library& lib) {
  ShowMessage(lib.kit, "Enter new font name (~ESC~ aborts): ");
  std::string text;
  // Esc and an empty line both give an empty name, so the caller cannot tell them apart.
  EditLine(lib, text, false, kMaxNameLength);
  return text;
}

bool FileExists(Library& lib, std::string_view name) {
  pc::DosResult r = lib.dos.open(name, pc::dos_open::kRead);
  if (r.ok) {
    // The handle is closed only after a successful open; r.value holds it.
    lib.dos.close(r.value);
    return true;
  }
  // A name DOS finds but cannot open for reading (a folder, a file without read access) is
  // there all the same: an export must not replace it unasked.
  return r.error != pc::dos_error::kFileNotFound && r.error != pc::dos_error::kPathNotFound &&
         r.error != pc::dos_error::kInvalidDrive;
}

void ShowTitle(Library& lib, std::string_view text) {
  Kit& kit = lib.kit;
  kit.console.gotoXY(1, 1);
  PutHighlighted(kit, text);
  // Clearing to the end of the line removes the rest of any longer earlier title.
  kit.console.clearToEndOfLine();
  // The `~` before the rule toggles highlighting for the rule line.
  PutHighlighted(kit, "\r\n~" + std::string(kRuleLength, static_cast<char>(kRuleChar)) + "\r\n");
  kit.console.clearToEndOfLine();
}

void ClearRows(Library& lib, int top, int bottom) {
  Kit& kit = lib.kit;
  kit.console.window(1, top, kScreenColumns, bottom);
  SetColor(kit, attr::kYellow);
  kit.console.clearScreen();
  // Restores the full-screen window; otherwise later output and clears would stay confined to
  // these rows.
  kit.console.window(1, 1, kScreenColumns, kScreenRows);
}

}  // namespace oxfonts
