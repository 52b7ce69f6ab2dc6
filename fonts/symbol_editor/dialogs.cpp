/*
 * Draws the symbol editor's three full-screen dialogs: a colour picker, the function key set chart
 * and the help page. Each one opens with OpenOverlayScreen, draws through e.kit's console with At
 * placing the cursor and SetColor choosing the attribute, waits for keys, and ends with
 * CloseOverlayScreen. The colour dialog splits e.colour with SplitColor, reads each half through
 * ReadNumber and joins them again. The key set chart starts from e.keep.key_set and writes the
 * chosen set back to it.
 */
#include "fonts/symbol_editor/dialogs.h"

#include <charconv>
#include <string>
#include <string_view>

#include "fonts/console/kit.h"
#include "fonts/symbol_editor/colour.h"
#include "fonts/symbol_editor/function_keys.h"
#include "platform/core/keys.h"

namespace oxfonts {

namespace {

// The attribute's top bit, which SplitColor counts as 16 added to the foreground, so colour i on
// row 5 becomes colour i + 16 on row 6.
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kBlackShownOnGray = 0x70;  // black on black would not show
constexpr uint8_t kHeadingAttribute = 0x1E;  // yellow on blue
// Even-numbered set rows use this colour and odd ones yellow, so neighbouring rows can be told
// apart.
constexpr uint8_t kEvenSetAttribute = attr::kLightBlue;

void At(Editor& e, int column, int row) {
  e.kit.console.gotoXY(column, row);
}

// --- Colour dialog ----------------------------------------------------------------------------

constexpr int kColourColumn = 17;
constexpr int kBackgroundColumn = 29;
constexpr int kColourStep = 3;
// The prompts start at column 27 and are 28 characters long, so numbers are typed at column 55,
// just after them, on the prompts' own rows.
constexpr int kNumberColumn = 55;
constexpr int kForegroundRow = 18;
constexpr int kBackgroundRow = 20;

// A whole number as Val reads one: an optional sign, then digits, nothing else.
bool ParseWholeNumber(const std::string& text, int& value) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return false;
  long long n = 0;
  // from_chars fails on a second sign, on a non-digit and on a value too large for long long, and
  // the end check refuses trailing text, so "1x" is rejected.
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (error != std::errc() || end != digits.data() + digits.size()) return false;
  // The sign is handled here because from_chars takes no '+'; "-1" gives n 1 and value -1, which
  // ReadNumber then refuses.
  value = static_cast<int>(negative ? -n : n);
  return n <= INT32_MAX;
}

// --- Function key sets ------------------------------------------------------------------------

constexpr int kSetsColumn = 19;
constexpr int kFirstSetRow = 7;  // set s on row s + 6
constexpr int kMarkerColumn = 67;
constexpr std::string_view kMarker = "<\xC4\xC4 Current";
// Blanks as wide as kMarker, so writing them erases the marker from its old row.
constexpr std::string_view kNoMarker = "           ";

// --- Help -------------------------------------------------------------------------------------

constexpr std::string_view kRule =
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";
// The second of kHelpLines, the title, is written as-is in the heading colour; every other line
// goes through PutHighlighted.
constexpr int kHelpTitleRow = 2;
constexpr std::string_view kHelpLines[] = {
    kRule,
    " OXFonts Symbol Editor Help ",
    kRule,
    "",
    "   ~Alt-A~  Change Colors",
    "   ~Alt-C~  Clear/Erase Symbol         ~INS~  Toggle Insert Mode",
    "   ~ALT-F~  View Function Key Sets     ~DEL~  Delete Character Under Cursor",
    "   ~ALT-H~  Help Screen                ~ESC~  Abort/Exit without Saving Changes",
    "   ~ALT-I~  Insert Line at Cursor",
    "   ~ALT-M~  Toggle Line Drawing Mode",
    "   ~ALT-X~  Exit and Save Changes",
    "   ~ALT-Y~  Delete Line at Cursor",
    "",
    "   ~ALT-F1~ to ~ALT-F10~ select function key sets 1-10",
    "  ~CTRL-F1~ to ~CTRL-F5~ select function key sets 11-15",
    "",
    "Use the keys ~\x18\x19\x1B\x1A PgUp PgDn Home End Tab~ to move cursor.",
    "Perform editing then press ~ALT-X~ to return to symbol menu.",
    "",
    "Two symbols are reserved for special functions.  The \"~&~\" symbol",
    "marks lines deemed as symbol decenders.  The \"~\xF7~\" symbol designates",
    "a solid space (enter by pressing Shift-Space key combination).  Use",
    "solid spaces to \"fill\" the inside of a symbol.  See example -->",
};
// A symbol filled with solid spaces, its last row a descender row.
constexpr int kExampleColumn = 71;
constexpr int kExampleRow = 18;
constexpr std::string_view kExample[] = {
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
    "\xB3\xF7\xF7\xDA\xC4\xBF\xF7\xF7\xB3",
    "\xB3\xF7\xF7\xB3 \xB3\xF7\xF7\xB3",
    "\xB3\xF7\xF7\xB3 \xB3\xF7\xF7\xB3",
    "\xB3\xF7\xF7\xC0\xC4\xD9\xF7\xF7\xB3",
    "\xC0\xC4\xC4\xC4\xBF\xF7\xDA\xC4\xD9",
    "    \xC0\xC4\xD9&",
};

}  // namespace

int ReadNumber(Editor& e, int value, int largest, int column, int row) {
  // Asks again at the same screen position until the line is empty or holds a number from 0 to
  // largest.
  for (;;) {
    At(e, column, row);
    ShowCursor(e.kit);
    const std::string line = e.kit.console.readLine();
    // Enter alone keeps the value passed in, so Enter at both prompts leaves the colour unchanged.
    if (line.empty()) return value;
    int n = 0;
    if (ParseWholeNumber(line, n) && n >= 0 && n <= largest) return n;
  }
}

void ColorDialog(Editor& e) {
  Kit& kit = e.kit;
  OpenOverlayScreen(e);
  At(e, 27, 3);
  PutHighlighted(kit, "Available Foreground Colors");
  // Row 5 shows colours 0 to 15 as plain attributes and row 6 the same attributes with the blink
  // bit, labelled 16 to 31.
  for (int i = 0; i < 16; ++i) {
    const uint8_t a = static_cast<uint8_t>(i);
    At(e, kColourColumn + kColourStep * i, 5);
    SetColor(kit, i == 0 ? kBlackShownOnGray : a);
    PutText(kit, RightAligned(i));
    At(e, kColourColumn + kColourStep * i, 6);
    SetColor(kit, i == 0 ? (kBlackShownOnGray | kBlinkBit) : (a | kBlinkBit));
    PutText(kit, RightAligned(i + 16));
  }
  At(e, 27, 9);
  PutHighlighted(kit, "Available Background Colors");
  for (int i = 0; i < kBackgrounds; ++i) {
    At(e, kBackgroundColumn + kColourStep * i, 11);
    SetColor(kit, i == 0 ? kBlackShownOnGray : static_cast<uint8_t>(i));
    PutText(kit, std::to_string(i));
  }
  At(e, 33, 14);
  PutHighlighted(kit, "Current Colors");
  SetColor(kit, e.colour);
  // For 9Eh: the blink bit gives 16, plus the low nibble 14, so the foreground is 30; the high
  // nibble 9 masked to three bits gives background 1.
  SplitColour c = SplitColor(e.colour);
  At(e, 26, 15);
  PutText(kit, " Foreground=" + std::to_string(c.foreground) +
                   "  Background=" + std::to_string(c.background) + " ");
  At(e, 27, kForegroundRow);
  PutHighlighted(kit, "Enter new foreground color: ");
  At(e, 27, kBackgroundRow);
  PutHighlighted(kit, "Enter new background color: ");
  c.foreground = ReadNumber(e, c.foreground, kForegrounds - 1, kNumberColumn, kForegroundRow);
  c.background = ReadNumber(e, c.background, kBackgrounds - 1, kNumberColumn, kBackgroundRow);
  // JoinColor turns foreground bit 16 back into the blink bit: foreground 31 on background 0 gives
  // 8Fh, and 5 on 3 gives 35h.
  e.colour = JoinColor(c);
  CloseOverlayScreen(e);
}

void FunctionKeySetsScreen(Editor& e) {
  Kit& kit = e.kit;
  OpenOverlayScreen(e);
  At(e, 24, 2);
  SetColor(kit, attr::kYellow);
  PutText(kit, "Extended Character Function Key Sets");
  SetColor(kit, kHeadingAttribute);
  At(e, kSetsColumn, 5);
  PutText(kit, "      F1  F2  F3  F4  F5  F6  F7  F8  F9  F10 ");
  At(e, kSetsColumn, 6);
  PutText(kit, " Set ");
  // Each set gets row s + 6: its number in the heading colour, then its F1 to F10 characters, each
  // followed by three spaces.
  for (int s = 1; s <= kKeySets; ++s) {
    At(e, kSetsColumn, s + kFirstSetRow - 1);
    SetColor(kit, kHeadingAttribute);
    PutText(kit, "  " + RightAligned(s) + " ");
    SetColor(kit, s % 2 == 1 ? attr::kYellow : kEvenSetAttribute);
    PutText(kit, "  ");
    for (int k = 1; k <= kFunctionKeys; ++k) {
      PutChar(kit, FunctionKeyChar(s, k));
      PutText(kit, "   ");
    }
  }
  SetColor(kit, attr::kYellow);
  At(e, 18, 24);
  PutText(kit, "Use \x18\x19 Arrow Keys to Select - Any key to Return");

  int set = e.keep.key_set;
  for (bool done = false; !done;) {
    At(e, kMarkerColumn, set + kFirstSetRow - 1);
    SetColor(kit, attr::kYellow);
    PutText(kit, kMarker);
    // A key that is not extended ends the screen at once and keeps the marked set; the marker
    // stays drawn until CloseOverlayScreen.
    if (kit.console.readKey() != key::kExtended) break;
    At(e, kMarkerColumn, set + kFirstSetRow - 1);
    PutText(kit, kNoMarker);
    const uint8_t scan = kit.console.readKey();
    if (scan == pc::scan::kUp) {
      // Up from the first set wraps to the last, and Down from the last wraps to the first.
      set = set == kFirstKeySet ? kKeySets : set - 1;
    } else if (scan == pc::scan::kDown) {
      set = set == kKeySets ? kFirstKeySet : set + 1;
    } else if (KeySetOfScan(scan) != 0) {
      set = KeySetOfScan(scan);
    } else {
      // Any other extended key also ends the screen and takes the set under the marker.
      done = true;
    }
  }
  e.keep.key_set = set;
  // The status line shows the set number, so it has to be redrawn.
  e.redraw_status = true;
  CloseOverlayScreen(e);
}

void HelpScreen(Editor& e) {
  Kit& kit = e.kit;
  OpenOverlayScreen(e);
  int row = 1;
  for (std::string_view line : kHelpLines) {
    At(e, 1, row);
    if (row == kHelpTitleRow) {
      SetColor(kit, kHeadingAttribute);
      PutText(kit, line);
    } else {
      PutHighlighted(kit, line);
    }
    ++row;
  }
  // Narrows the console to a window whose corner is column 71, row 18, so the example lines below
  // are placed at window coordinates counted from 1, 1.
  kit.console.window(kExampleColumn, kExampleRow, kScreenColumns, kScreenRows);
  row = 1;
  for (std::string_view line : kExample) {
    At(e, 1, row++);
    PutHighlighted(kit, line);
  }
  // The full screen comes back before the prompt; otherwise row kScreenRows would be counted
  // inside the example window.
  kit.console.window(1, 1, kScreenColumns, kScreenRows);
  At(e, 1, kScreenRows);
  PutHighlighted(kit, "Press any key to return...");
  GetKey(kit);
  CloseOverlayScreen(e);
}

}  // namespace oxfonts
