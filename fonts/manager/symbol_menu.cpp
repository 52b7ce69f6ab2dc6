/*
 * Runs the View and Change menu for the current font: a two-row chart of the characters '!' to
 * '~', a large picture of the current character, and a footer with the spacing and key help. The
 * loop redraws lazily from Menu's state: footer requests a footer redraw, a current that differs
 * from shown requests a picture, and highlighted records which chart entry to unhighlight. In
 * change mode, Ins and Del edit lib.header through CopySymbol and DeleteCurrentSymbol, which
 * return kRestart to redraw the whole chart, and Tab sets the spacing through AskSpacing. Enter is
 * acted on at the top of the next pass.
 */
#include "fonts/manager/symbol_menu.h"

#include <string>

#include "fonts/console/kit.h"
#include "fonts/library/symbols.h"
#include "fonts/manager/prompts.h"
#include "platform/core/keys.h"

namespace oxfonts {

namespace {

// The chart: two rows of 47 characters.
constexpr int kChartRowLength = 47;
constexpr uint8_t kSecondRowStart = kFirstSymbol + kChartRowLength;  // 'P'
constexpr int kChartColumn = 16;
constexpr int kChartTopRow = 4;

// The picture area below the chart.
constexpr int kFirstMenuRow = 3;
constexpr int kPictureTop = 7;
constexpr int kPictureBottom = 21;
constexpr int kSymbolRow = 8;
constexpr int kNotDefinedColumn = 31;
constexpr int kNotDefinedRow = 12;
constexpr std::string_view kNotDefined = "Symbol not defined";

// The footer.
constexpr int kFooterTop = 22;
constexpr int kSpacingColumn = 27;
constexpr int kSpacingRow = 22;
constexpr int kHelpRow = 24;
constexpr int kViewHelpColumn = 12;
constexpr int kChangeHelpColumn = 5;
constexpr int kChangeKeysColumn = 10;
constexpr int kChangeKeysRow = 25;
constexpr std::string_view kViewHelp =
    "Type Symbol or Use ~\x18\x19\x1B\x1A~ Arrows to Choose - [~ESC~] Exits";
constexpr std::string_view kChangeHelp =
    "Type Symbol or Use ~\x18\x19\x1B\x1A~ Arrows to Choose - [~ENTER~] Selects - [~ESC~] Exits";
constexpr std::string_view kChangeKeys =
    "[~DEL~] Delete Symbol - [~INS~] Copy Symbol - [~TAB~] Change Spacing";

constexpr uint8_t kPictureColour = attr::kLightBlue;
constexpr uint8_t kSpacingColour = 0x03;  // cyan

constexpr std::string_view kSpacingQuestion =
    "How many blanks should Ornatex put between symbols when typed? (0-40) ";
constexpr size_t kSpacingDigits = 2;
// The spacing byte stores blanks plus one, so the largest accepted count is one less than
// kMaxSpacing.
constexpr int kMaxBlanks = kMaxSpacing - 1;

// Chart colours: [monochrome][highlighted][defined].
constexpr uint8_t kChartColours[2][2][2] = {{{0x03, 0x0E}, {0x13, 0x1E}},
                                            {{0x07, 0x0F}, {0x70, 0x7F}}};

// kRestart asks the loop to redraw the whole chart after the font's definitions have changed.
enum class Next { kStay, kRestart };

struct Menu {
  Library& lib;
  bool change_mode;
  // Kept within the chart's characters by ClampToChart and the wrapping moves.
  uint8_t current;
  uint8_t shown = 0;        // character whose picture is on the screen, 0 for none
  uint8_t highlighted = 0;  // chart entry drawn highlighted, 0 for none
  bool footer = true;
};

bool Defined(const Library& lib, uint8_t c) {
  // A negative offset marks a character that has no symbol.
  return lib.header.offset(c) >= 0;
}

std::string FontTypeName(uint8_t type) {
  if (type == kOutlineFont) return "OUTLINE";
  if (type == kColorFont) return "COLOR";
  // Falling back to BLOCK keeps the title well formed for any type byte.
  return "BLOCK";  // any other type byte is drawn as a block font
}

void ShowSymbolKey(Menu& m, uint8_t c, bool highlight) {
  Kit& kit = m.lib.kit;
  HideCursor(kit);
  const bool second_row = c >= kSecondRowStart;
  const uint8_t first = second_row ? kSecondRowStart : kFirstSymbol;
  // Columns count from the row's first character: 'A' lands at column 16 + 32 = 48 on row 4, and
  // 'p' also at 48 on row 5.
  kit.console.gotoXY(kChartColumn + (c - first), kChartTopRow + (second_row ? 1 : 0));
  // Each bool indexes the table as 0 or 1: monochrome screen, highlighted entry, defined symbol.
  SetColor(kit, kChartColours[kit.video_mode == kMonochromeMode][highlight][Defined(m.lib, c)]);
  PutChar(kit, c);
  // Remembered so DrawPicture can redraw this entry plain when the picture changes.
  if (highlight) m.highlighted = c;
}

void DrawChart(Menu& m) {
  ClearRows(m.lib, kFirstMenuRow, kScreenRows);
  m.highlighted = 0;
  for (int c = kFirstSymbol; c <= kLastSymbol; ++c) {
    ShowSymbolKey(m, static_cast<uint8_t>(c), false);
  }
  // lib.last_key may still hold Enter from the font picker, whose letters set it, and Change would
  // otherwise return at once.
  m.lib.last_key = 0;
  m.footer = true;
  // The clear wiped the footer and picture, so both are redrawn on the next pass.
  m.shown = 0;
}

void DrawFooter(Menu& m) {
  Library& lib = m.lib;
  Kit& kit = lib.kit;
  ClearRows(lib, kFooterTop, kScreenRows);
  kit.console.gotoXY(kSpacingColumn, kSpacingRow);
  SetColor(kit, kSpacingColour);
  // A spacing byte of 6 shows 5 characters and a byte of 1 shows 0; a zero byte is shown as 1.
  const int blanks = lib.header.spacing == 0 ? 1 : lib.header.spacing - 1;
  std::string text = "Font spacing is " + std::to_string(blanks) + " character";
  if (blanks != 1) text += 's';
  PutText(kit, text);
  if (m.change_mode) {
    kit.console.gotoXY(kChangeKeysColumn, kChangeKeysRow);
    PutHighlighted(kit, kChangeKeys);
    kit.console.gotoXY(kChangeHelpColumn, kHelpRow);
    PutHighlighted(kit, kChangeHelp);
  } else {
    kit.console.gotoXY(kViewHelpColumn, kHelpRow);
    PutHighlighted(kit, kViewHelp);
  }
  m.footer = false;
  // Resetting shown makes the picture be drawn again right after the footer.
  m.shown = 0;
}

void DrawPicture(Menu& m) {
  Library& lib = m.lib;
  Kit& kit = lib.kit;
  // The previous entry is drawn plain before the new current entry is highlighted.
  if (m.highlighted != 0) ShowSymbolKey(m, m.highlighted, false);
  ClearRows(lib, kPictureTop, kPictureBottom);
  SetColor(kit, kPictureColour);
  if (!Defined(lib, m.current)) {
    kit.console.gotoXY(kNotDefinedColumn, kNotDefinedRow);
    PutText(kit, kNotDefined);
  } else {
    // Centred on the screen width; a three-cell symbol such as the tests' 'A' starts at column 38.
    const int column = (kScreenColumns - SymbolWidth(lib, m.current)) / 2;
    // change_mode is passed on, so Change draws the marks that View leaves out.
    DrawSymbol(lib, m.current, column, kSymbolRow, kNoCellLimit, m.change_mode);
  }
  ShowSymbolKey(m, m.current, true);
  // Yellow is restored for the text drawn after the picture.
  SetColor(kit, attr::kYellow);
  m.shown = m.current;
}

// Ins: the current symbol is shared with a character that has none.
Next CopySymbol(Menu& m) {
  Library& lib = m.lib;
  Kit& kit = lib.kit;
  // The prompt replaces the help rows, so every way back to the menu sets footer to redraw them.
  ClearRows(lib, kHelpRow, kScreenRows);
  ShowMessage(kit, "Copy \"");
  PutChar(kit, m.current);
  PutHighlighted(kit, "\" over what symbol (~ESC~ aborts): ");
  uint8_t target;
  do {
    target = GetKey(kit);
  } while (target != key::kEsc && (target < kFirstSymbol || target > kLastSymbol));
  if (target == key::kEsc) {
    m.footer = true;
    return Next::kStay;
  }
  if (Defined(lib, target)) {
    ShowMessageAndWait(kit, "Symbol already defined");
    m.footer = true;
    return Next::kStay;
  }
  // The target gets the same offset, so the bytes are shared and nothing is copied.
  lib.header.setOffset(target, lib.header.offset(m.current));
  // The copy becomes current, and kRestart redraws the chart so it shows as defined.
  m.current = target;
  lib.changed = true;
  return Next::kRestart;
}

// Del: asks, then deletes the current symbol.
Next DeleteCurrentSymbol(Menu& m) {
  Library& lib = m.lib;
  Kit& kit = lib.kit;
  ClearRows(lib, kHelpRow, kScreenRows);
  ShowMessage(kit, "Sure you want to DELETE symbol \"");
  PutText(kit, std::string(1, static_cast<char>(m.current)) + "\"? (Y/N) ");
  if (ReadYesNo(kit) != 'Y') {
    m.footer = true;
    return Next::kStay;
  }
  DeleteSymbol(lib, m.current);
  // current stays on the deleted character, whose picture then reads "Symbol not defined".
  return Next::kRestart;
}

uint8_t ClampToChart(uint8_t c) {
  return c < kFirstSymbol || c > kLastSymbol ? kFirstSymbol : c;
}

}  // namespace

uint8_t SymbolMenu(Library& lib, std::string_view title_word, uint8_t start, bool change_mode) {
  Kit& kit = lib.kit;
  // "CHANG" gives "CHANGING BLOCK FONT: ~" plus the name, and the `~` toggles highlighting for the
  // name.
  ShowTitle(lib, std::string(title_word) + "ING " + FontTypeName(lib.header.type) + " FONT: ~" +
                     lib.header.fontName());
  // shown and highlighted start at 0, so the first pass draws both footer and picture.
  Menu m{lib, change_mode, ClampToChart(start)};
  DrawChart(m);
  for (;;) {
    if (m.footer) DrawFooter(m);
    if (m.current != m.shown) DrawPicture(m);
    // Checked after drawing, so the chosen symbol is pictured before it is returned; View never
    // returns on Enter.
    if (change_mode && lib.last_key == key::kEnter) return m.current;

    const uint8_t ch = kit.console.readKey();
    lib.last_key = ch;
    Next next = Next::kStay;
    if (ch == key::kExtended) {
      const uint8_t scan = kit.console.readKey();
      switch (scan) {
        case pc::scan::kUp:
        case pc::scan::kDown:
          // With two rows, Up and Down both switch rows by 47: 'A' (65) goes to 'p' (112), and 'O'
          // (79) goes to '~' (126).
          m.current = m.current < kSecondRowStart ? m.current + kChartRowLength
                                                  : m.current - kChartRowLength;
          break;
        case pc::scan::kLeft:
          // Left and Right wrap between the chart's first and last characters.
          m.current = m.current == kFirstSymbol ? kLastSymbol : m.current - 1;
          break;
        case pc::scan::kRight:
          m.current = m.current == kLastSymbol ? kFirstSymbol : m.current + 1;
          break;
        case pc::scan::kIns:
          // Acts only in change mode and on a defined symbol; otherwise the key does nothing.
          if (change_mode && Defined(lib, m.current)) next = CopySymbol(m);
          break;
        case pc::scan::kDel:
          if (change_mode && Defined(lib, m.current)) next = DeleteCurrentSymbol(m);
          break;
        default:
          break;
      }
    } else if (ch >= kFirstSymbol && ch <= kLastSymbol) {
      m.current = ch;
    } else if (ch == key::kTab && change_mode) {
      ClearRows(lib, kHelpRow, kScreenRows);
      lib.header.spacing = AskSpacing(lib, lib.header.spacing);
      // Set even when AskSpacing returns the spacing unchanged.
      lib.changed = true;
      m.footer = true;
    } else if (ch == key::kEsc) {
      return 0;
    }
    if (next == Next::kRestart) DrawChart(m);
  }
}

uint8_t AskSpacing(Library& lib, uint8_t spacing) {
  for (;;) {
    ShowMessage(lib.kit, kSpacingQuestion);
    std::string text;
    // At most two digits are taken, so stoi sees no more than 99.
    if (EditLine(lib, text, true, kSpacingDigits) == key::kEsc || text.empty()) return spacing;
    // Letters pass EditLine's filter, so any non-digit answer repeats the question.
    if (text.find_first_not_of("0123456789") != std::string::npos) continue;
    const int blanks = std::stoi(text);
    // A count above kMaxBlanks repeats the question; "5" returns 6, and "0" returns 1.
    if (blanks <= kMaxBlanks) return static_cast<uint8_t>(blanks + 1);
  }
}

}  // namespace oxfonts
