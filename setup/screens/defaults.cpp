// The default settings pages: three pages of the editor's defaults, each value changed in
// place by cycling, Y or N, typing, or the colour grid; "R" sets factory values.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/keys.h"
#include "setup/device_screens/color_sets.h"
#include "setup/pictures/pictures.h"
#include "setup/screens/screens.h"
#include "setup/ui/cells.h"
#include "setup/ui/text.h"

namespace oxsetup {
namespace {

constexpr uint8_t kBackSp = 0x08, kEsc = 0x1B, kEnter = 0x0D;
constexpr uint8_t kLabelAttribute = 0x07, kValueAttribute = 0x0F;
// Stored when the line length is set to "Unlimited" and when 0 minutes is entered for blanking.
// countText shows it as a word, because it is above 255.
constexpr uint16_t kUnlimited = 0x7FFF;
// numberEntry never accepts a typed number above 255, so the only value above it that this screen
// writes is kUnlimited.
constexpr uint16_t kFirstWordValue = 256;  // from here a count shows as NEVER or NONE

// The screen: the content window under the title, the separator and the key line.
constexpr std::string_view kTitle = "Default Ornatex Parameters (page 1 of 3)";
// run writes the current page's digit at this position of the title row on every pass.
constexpr int kPageNumberColumn = 54, kPageNumberRow = 2;
// Coordinates of the content window. All drawPage, place and centred positions are relative to
// this window, and its width of 76 is what centred pads against.
constexpr int kContentLeft = 3, kContentTop = 5, kContentRight = 78, kContentBottom = 22;
constexpr int kContentWidth = kContentRight - kContentLeft + 1;
constexpr int kSeparatorColumn = 2, kSeparatorRow = 23, kSeparatorLength = 78;
constexpr int kKeyLineColumn = 11, kKeyLineRow = 24;
constexpr std::string_view kKeyLine =
    "~\x18\x19~ Scroll - ~PgDn~ Next Page - ~R~estore defaults - [~ESC~] Save";
constexpr int kHelpRow = 18;
constexpr int kPages = 3;
// The colour grid's window, as the colour set editor has it.
constexpr int kGridLeft = 2, kGridTop = 4, kGridRight = 25, kGridBottom = 21;

// The limit the worksheet (and the worksheet times its page layers) is held to.
constexpr uint32_t kWorksheetLimit = 16000;
constexpr uint32_t kCellBytes = 2;
constexpr uint16_t kNarrowSheet = 80, kWideSheet = 160, kWideSheetRows = 50;
// The order in which Space cycles the sheet depth. After 100 it wraps back to 23.
constexpr std::array<uint16_t, 5> kSheetDepths = {23, 25, 43, 50, 100};
constexpr uint16_t kUsualScreenRows = 25;

// Indexed by colour number 0 to 15. colorName returns an empty name for anything higher.
constexpr std::array<std::string_view, 16> kColorNames = {
    "Black",    "Blue",         "Green",    "Cyan",      "Red",        "Magenta",
    "Brown",    "LightGray",    "DarkGray", "LightBlue", "LightGreen", "LightCyan",
    "LightRed", "LightMagenta", "Yellow",   "White"};
// Each letter's position picks the word at the same position in kFormatWords. For example, 'V' is
// at index 2, so it gives "Avatar". The trailing space in kFormatWords means the last word also
// ends in a space.
constexpr std::string_view kFormatLetters = "AIVDWMPCBSOJTL";
constexpr std::string_view kFormatWords =
    "Ansi Ascii Avatar PCBoard Wildcat Asm Pascal C Binary BSave COM Object Ornatex Library ";
// The formats that Space cycles through for save and load, in this order, wrapping from J back to
// A.
constexpr std::string_view kSelectableFormats = "AIMPCBSTOJ";
// Position in each string matches the display lists in drawPage: N, A, C give NORMAL, ASCII ONLY,
// CRUNCHED, and C, H, N give CLEAR SCREEN, HOME CURSOR, NONE.
constexpr std::string_view kSaveModes = "NAC", kPreparations = "CHN";

namespace help {
constexpr std::string_view kSelect = "Press [SPACE] to select wanted value";
constexpr std::string_view kColors = "Press [SPACE] to change colors";
constexpr std::string_view kYesNo = "Enter \"Y\" or \"N\" value";
constexpr std::string_view kBlank = "Enter inactivity delay from 1 to 255 minutes, or 0 for never";
constexpr std::string_view kListing = "Enter default directory path for displaying file listing";
constexpr std::string_view kListingOff =
    "Default directory only available if maintaining wildcards";
constexpr std::string_view kSwap = "Enter directory path to place swap file during Dos Shell";
constexpr std::string_view kExtension = "Enter three letter extension for filespec";
constexpr std::string_view kSlowDown = "Enter Ansi slow down factor value from 0 to 255";
constexpr std::string_view kLineLength =
    "Enter maximum line length from 32 to 255, or type \"U\" for unlimited length";
}  // namespace help

// Where an item's marker and value go, in the content window.
struct Place {
  // Columns and rows are relative to the content window. The marker column holds the '>' that
  // keyLoop draws.
  int marker_column, marker_row, value_column, value_row;
};
constexpr int kValueColumn1 = 53, kValueColumn3 = 64;
// Items 1 to 10 of page 1. Their rows match the rows drawPage writes values on; rows 6 and 9 are
// left out.
constexpr std::array<Place, 10> kPage1 = {{{1, 3, 53, 3},
                                           {1, 4, 53, 4},
                                           {1, 5, 53, 5},
                                           {1, 7, 53, 7},
                                           {1, 8, 53, 8},
                                           {1, 10, 53, 10},
                                           {1, 11, 53, 11},
                                           {1, 12, 53, 12},
                                           {1, 13, 53, 13},
                                           {1, 14, 53, 14}}};
// Items 4 and 5 are the paths. Their values sit at column 8 on the row below the marker, so they
// have room for long entries.
constexpr std::array<Place, 5> kPage2 = {
    {{1, 3, 53, 3}, {1, 4, 53, 4}, {1, 6, 53, 6}, {1, 8, 8, 9}, {1, 11, 8, 12}}};
// Extensions are items 1 to 15 of page 3, laid out as three columns of five. Item i goes in column
// (i-1)/5 and row 2+(i-1)%5; for example, item 7 has its marker at 26 and value at 38, on row 3.
constexpr int kExtensionItems = 15, kExtensionsPerColumn = 5, kFirstExtensionRow = 2;
constexpr std::array<int, 3> kExtensionMarkerColumns = {3, 26, 50};
constexpr std::array<int, 3> kExtensionValueColumns = {13, 38, 67};
// Row 12 is skipped, matching the gap drawPage leaves between items 19 and 20.
constexpr std::array<int, 8> kPage3Rows = {8, 9, 10, 11, 13, 14, 15, 16};  // items 16 to 23
constexpr std::array<int, kPages> kItemCounts = {10, 5, 23};

// Field limits of the typed entries.
constexpr size_t kListingEntryLength = 64, kListingMaskRoom = 62, kSwapEntryLength = 62;
constexpr size_t kExtensionEntryLength = 3;
constexpr std::string_view kAllFiles = "*.*";
constexpr size_t kEntryWidth = 9;  // a number field's positions ("Unlimited")
constexpr uint16_t kByteMaximum = 255, kShortestLine = 32;

// Only ASCII a to z are raised. Every other byte, including extended codes, is returned unchanged.
uint8_t upper(uint8_t ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}

bool isAllowed(uint8_t ch, bool path) {
  constexpr std::string_view kMarks = "!#$%&'()-^_{}", kPathMarks = "\\:*?.";
  if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
  if (kMarks.find(static_cast<char>(ch)) != std::string_view::npos) return true;
  return path && kPathMarks.find(static_cast<char>(ch)) != std::string_view::npos;
}

std::string_view colorName(uint16_t color) {
  return color < kColorNames.size() ? kColorNames[color] : std::string_view{};
}

// A 0 letter or a letter outside kFormatLetters gives an empty word. The loop steps past one space
// for each word before the wanted one.
std::string_view formatWord(uint8_t letter) {
  const size_t index = kFormatLetters.find(static_cast<char>(letter));
  if (letter == 0 || index == std::string_view::npos) return {};
  size_t at = 0;
  for (size_t i = 0; i < index; ++i) at = kFormatWords.find(' ', at) + 1;
  return kFormatWords.substr(at, kFormatWords.find(' ', at) - at);
}

// The letter after `letter` in the list, the last wrapping to the first; a letter not in the
// list becomes the first.
void nextLetter(uint8_t& letter, std::string_view letters) {
  const size_t at = letter == 0 ? std::string_view::npos : letters.find(static_cast<char>(letter));
  letter = static_cast<uint8_t>(
      at == std::string_view::npos || at + 1 >= letters.size() ? letters[0] : letters[at + 1]);
}

// Only 1 reads as YES; any other stored value shows as NO.
std::string yesNo(uint8_t flag) {
  return flag == 1 ? "YES" : "NO";
}

std::string countText(uint16_t value, std::string_view word) {
  return value >= kFirstWordValue ? std::string(word) : numberText(static_cast<int16_t>(value));
}

// Every change goes directly into the configuration record through r_ and clears s_.unchanged. run
// repeats drawPage and keyLoop until Esc sets leave_, and then checks the page layers.
class DefaultsScreen {
 public:
  explicit DefaultsScreen(SetupState& s) : s_(s), c_(s.console), r_(s.config.record) {}
  void run();

 private:
  void contentWindow() { c_.window(kContentLeft, kContentTop, kContentRight, kContentBottom); }
  void fullScreen() { c_.window(1, 1, kScreenColumns, kScreenRows); }
  void drawLabels(std::span<const uint8_t> picture, int column, int row);
  void value(int column, int row, std::string_view text, bool clear = true);
  void centred(int row, std::string_view text, uint8_t attribute);
  void drawPage();
  Place place() const;
  std::string_view helpText() const;
  bool keyLoop();  // true when the page must be drawn again
  uint8_t readInput();
  bool spaceChange();
  bool yesNoChange(bool yes);
  uint8_t numberEntry(uint16_t& value, uint16_t minimum, uint16_t maximum, bool unlimited);
  uint8_t textEntry(std::string& text, size_t maximum, bool path, bool& edited);
  uint8_t pickColors(uint8_t attribute);
  void restoreDefaults();
  void pageLayerNote();

  SetupState& s_;
  pc::Console& c_;
  ConfigRecord& r_;
  // Pages and items are numbered from 1. shown_page_ starts at 0, so the first pass of run counts
  // as a new page and clears the window.
  int page_ = 1, item_ = 1, shown_page_ = 0;
  bool leave_ = false;
};

// Reads the whole screen buffer, decodes the picture into it starting at cell (row-1) × columns +
// column-1, and writes everything back. The position is therefore in full-screen coordinates, not
// window coordinates.
void DefaultsScreen::drawLabels(std::span<const uint8_t> picture, int column, int row) {
  pc::Memory& mem = s_.kit.memory();
  const pc::FarPtr screen = *s_.kit.screenBuffer();
  std::vector<uint16_t> cells(kScreenCells);
  for (int i = 0; i < kScreenCells; ++i)
    cells[i] = mem.read16(screen + static_cast<uint16_t>(i * 2));
  const size_t start = static_cast<size_t>((row - 1) * kScreenColumns + column - 1);
  decodeCrunchedScreen(picture, std::span(cells).subspan(start), kIdentityColorMap);
  copyToScreen(mem, reinterpret_cast<const uint8_t*>(cells.data()), screen, kScreenCells * 2);
}

void DefaultsScreen::value(int column, int row, std::string_view text, bool clear) {
  c_.gotoXY(column, row);
  c_.setAttribute(kValueAttribute);
  c_.write(text);
  if (clear) c_.clearToEndOfLine();
}

// The text is padded to sit in the middle of the 76-column window. For example, the 22-character
// Y/N help gets 27 spaces before it. Text wider than the window gets no padding.
void DefaultsScreen::centred(int row, std::string_view text, uint8_t attribute) {
  c_.gotoXY(1, row);
  c_.setAttribute(attribute);
  const int pad = (kContentWidth - static_cast<int>(text.size())) / 2;
  c_.write(std::string(pad > 0 ? pad : 0, ' '));
  c_.write(text);
  c_.clearToEndOfLine();
}

void DefaultsScreen::drawPage() {
  if (page_ == 1) {
    s_.helpers->writeMarked("~Ornatex General Default Settings:~");
    drawLabels(pictures::kDefaultsPage1, 5, 7);
    const int v = kValueColumn1;
    value(v, 3, numberText(static_cast<int16_t>(r_.sheet_width)));
    value(v, 4, numberText(static_cast<int16_t>(r_.sheet_rows)));
    // The current screen's row count is shown only when its use is switched on and the screen is
    // not the usual 25 rows; otherwise 25 is shown.
    const uint16_t rows = r_.use_screen_rows == 1 && s_.screen_rows != kUsualScreenRows
                              ? s_.screen_rows
                              : kUsualScreenRows;
    value(v, 5, "80 x ");
    value(v + 5, 5, numberText(static_cast<int16_t>(rows)));
    // Case 4 of spaceChange keeps bit 7 in the stored foreground. It is masked off here so that
    // colorName sees a number from 0 to 15.
    value(v, 7,
          std::string(colorName(r_.initial_foreground & 0xFF7F)) + " on " +
              std::string(colorName(r_.initial_background)));
    value(v, 8, colorName(r_.default_background));
    value(v, 10, formatWord(r_.save_format));
    value(v, 11, formatWord(r_.load_format));
    value(v, 12, yesNo(r_.create_backups));
    value(v, 13, yesNo(r_.save_pick_list));
    constexpr std::array<std::string_view, 3> kAsk = {"NO", "FOR CURRENT PAGE ONLY",
                                                      "FOR ALL PAGES"};
    // A stored value above 2 shows as blank.
    value(v, 14, r_.ask_save_changes < kAsk.size() ? kAsk[r_.ask_save_changes] : "");
  } else if (page_ == 2) {
    s_.helpers->writeMarked("~Ornatex General Default Settings (cont):~");
    drawLabels(pictures::kDefaultsPage2, 5, 7);
    value(kValueColumn1, 3, yesNo(r_.alt_key_help));
    value(kValueColumn1, 4, countText(r_.blank_minutes, "NEVER"));
    value(kValueColumn1, 6, yesNo(r_.keep_wildcards));
    const std::string listing = r_.listing_path.text();
    // The listing path shows as disabled while wildcards are off, whatever path is stored.
    value(8, 9,
          r_.keep_wildcards == 0 ? "<disabled - wildcards must on>"
          : listing.empty()      ? "<current directory>"
                                 : listing);
    const std::string swap = r_.swap_path.text();
    value(8, 12, swap.empty() ? "<disabled>" : swap);
  } else {
    drawLabels(pictures::kDefaultsPage3, 3, 4);
    // The grid's values share their rows with the next columns' labels: written at their
    // full width, they are not followed by clearing the line.
    for (int i = 0; i < kExtensionItems; ++i) {
      std::string ext = r_.extensions[i].text();
      // Padded to the field's full capacity, so that a shorter extension overwrites the previous
      // one's characters.
      ext.resize(PString<4>::kCapacity, ' ');
      value(kExtensionValueColumns[i / kExtensionsPerColumn],
            kFirstExtensionRow + i % kExtensionsPerColumn, ext, false);
    }
    const int v = kValueColumn3;
    const std::string_view modes[] = {"NORMAL", "ASCII ONLY", "CRUNCHED"};
    const size_t mode = kSaveModes.find(static_cast<char>(r_.source_save_mode));
    // A 0 letter or a letter outside the list shows as blank. The same rule applies to the ANSI
    // preparation below.
    value(v, 8, r_.source_save_mode && mode != std::string_view::npos ? modes[mode] : "");
    value(v, 9, yesNo(r_.filter_solid_spaces));
    value(v, 10, yesNo(r_.force_crlf));
    value(v, 11, r_.omit_blank_lines == 0 ? "YES" : "NO");
    value(v, 13, yesNo(r_.reset_colors_at_end));
    const std::string_view preparations[] = {"CLEAR SCREEN", "HOME CURSOR", "NONE"};
    const size_t prep = kPreparations.find(static_cast<char>(r_.ansi_preparation));
    value(v, 14, r_.ansi_preparation && prep != std::string_view::npos ? preparations[prep] : "");
    value(v, 15, numberText(static_cast<int16_t>(r_.ansi_slow_down)));
    value(v, 16, countText(r_.ansi_line_length, "NONE"));
  }
}

Place DefaultsScreen::place() const {
  if (page_ == 1) return kPage1[item_ - 1];
  if (page_ == 2) return kPage2[item_ - 1];
  if (item_ <= kExtensionItems) {
    const int column = (item_ - 1) / kExtensionsPerColumn;
    const int row = kFirstExtensionRow + (item_ - 1) % kExtensionsPerColumn;
    return {kExtensionMarkerColumns[column], row, kExtensionValueColumns[column], row};
  }
  // Items 16 to 23 use kPage3Rows at index item - 16, with their values at column 64.
  const int row = kPage3Rows[item_ - kExtensionItems - 1];
  return {1, row, kValueColumn3, row};
}

std::string_view DefaultsScreen::helpText() const {
  if (page_ == 1) {
    if (item_ == 4 || item_ == 5) return help::kColors;
    if (item_ == 8 || item_ == 9) return help::kYesNo;
    return help::kSelect;
  }
  if (page_ == 2) {
    switch (item_) {
      case 2:
        return help::kBlank;
      case 4:
        // The listing help changes with the wildcard setting, matching what readInput lets item 4
        // accept.
        return r_.keep_wildcards == 1 ? help::kListing : help::kListingOff;
      case 5:
        return help::kSwap;
      default:
        return help::kYesNo;
    }
  }
  if (item_ <= kExtensionItems) return help::kExtension;
  switch (item_) {
    case 16:
    case 21:
      return help::kSelect;
    case 22:
      return help::kSlowDown;
    case 23:
      return help::kLineLength;
    default:
      return help::kYesNo;
  }
}

// The item's input: a typed entry where the item has one, otherwise one key. Typed values are
// stored as they end.
uint8_t DefaultsScreen::readInput() {
  const Place p = place();
  // The entry edits a copy of the field, and that copy is stored back whichever key ends the
  // entry.
  auto number = [&](Le16& field, uint16_t minimum, bool unlimited) {
    uint16_t v = field;
    c_.gotoXY(p.value_column, p.value_row);
    s_.helpers->cursorOn();
    const uint8_t key = numberEntry(v, minimum, kByteMaximum, unlimited);
    field = v;
    return key;
  };
  // The field is set only when the entry reports an edit, after finish has shaped the typed text.
  auto text = [&](auto& field, std::string current, size_t length, bool path, int column,
                  auto finish) {
    c_.gotoXY(column, p.value_row);
    bool edited = false;
    const uint8_t key = textEntry(current, length, path, edited);
    if (edited) field.set(finish(current));
    return key;
  };
  if (page_ == 2 && item_ == 2) {
    const uint8_t key = number(r_.blank_minutes, 0, false);
    // An entry of 0 minutes is stored as kUnlimited, which drawPage then shows as NEVER.
    if (r_.blank_minutes == 0) r_.blank_minutes = kUnlimited;  // 0 minutes: never
    return key;
  }
  if (page_ == 3 && item_ == 22) return number(r_.ansi_slow_down, 0, false);
  if (page_ == 3 && item_ == 23) return number(r_.ansi_line_length, kShortestLine, true);
  // While wildcards are off, item 4 falls through to a single key, so its path cannot be typed.
  if (page_ == 2 && item_ == 4 && r_.keep_wildcards == 1) {
    return text(r_.listing_path, r_.listing_path.text(), kListingEntryLength, true, p.value_column,
                [](std::string t) {
                  if (!t.empty() && t.back() == '\\' && t.size() < kListingMaskRoom) t += kAllFiles;
                  return t;
                });
  }
  if (page_ == 2 && item_ == 5) {
    return text(r_.swap_path, r_.swap_path.text(), kSwapEntryLength, true, p.value_column,
                [](std::string t) {
                  // A drive's root keeps its backslash.
                  const bool drive_root =
                      t.size() >= 3 && t[0] >= 'A' && t[0] <= 'Z' && t[1] == ':' && t[2] == '\\';
                  const size_t keep = drive_root ? 3 : 0;
                  while (t.size() > keep && t.back() == '\\') t.pop_back();
                  return t;
                });
  }
  if (page_ == 3 && item_ <= kExtensionItems) {
    PString<4>& ext = r_.extensions[item_ - 1];
    const std::string current = ext.text();
    // Extensions are stored with a leading dot but edited without it, one column to the right of
    // it. finish adds the dot back, so an edited entry left empty is stored as ".".
    return text(ext, current.empty() ? current : current.substr(1), kExtensionEntryLength, false,
                p.value_column + 1, [](const std::string& t) { return "." + t; });
  }
  // Items with no typed entry read a single key. For extended keys the scan code is left for
  // keyLoop to read.
  return c_.readKey();
}

// Returns only on 'R', Esc or 00h. An extended key's scan code is left for the caller to read. Esc
// and extended keys are refused, with a beep, while the value is below the minimum; 'R' leaves at
// any time and keeps whatever has been entered so far.
uint8_t DefaultsScreen::numberEntry(uint16_t& value, uint16_t minimum, uint16_t maximum,
                                    bool unlimited) {
  const int x = c_.whereX(), y = c_.whereY();
  bool first = true;
  std::string digits;
  auto numberOf = [](const std::string& d) {
    uint32_t n = 0;
    for (char ch : d) n = n * 10 + static_cast<uint32_t>(ch - '0');
    return n;
  };
  for (;;) {
    const uint8_t key = upper(c_.readKey());
    if (key == 'R') return key;
    if (key == 0 || key == kEsc) {
      if (value >= minimum) return key;
      s_.helpers->beep();
      // The refused key's code goes with it, so that it is not read as a key of its own.
      if (key == 0) c_.readKey();
    }
    // The first key that does not leave the entry resets the value to 0, even if that key is not a
    // digit. For example, a line length of 80 followed by 'X' becomes 0, and Esc is then refused,
    // because 0 is below 32.
    if (first) {
      c_.gotoXY(x, y);
      c_.write("0" + std::string(kEntryWidth, ' '));
      c_.gotoXY(x, y);
      value = 0;
      s_.unchanged = false;
      first = false;
    }
    if (key == 'U' && unlimited) {
      c_.gotoXY(x, y);
      c_.write("Unlimited");
      value = kUnlimited;
      digits.clear();
    } else if (key == kBackSp && !digits.empty()) {
      // The field keeps what it shows: the number of the digits left, 0 when none is.
      digits.pop_back();
      const int at = x + static_cast<int>(digits.size());
      c_.gotoXY(at, y);
      c_.writeChar(digits.empty() ? '0' : ' ');
      c_.gotoXY(at, y);
      value = static_cast<uint16_t>(numberOf(digits));
    } else if (key >= '0' && key <= '9') {
      // The first digit after "Unlimited" blanks the whole field before writing.
      if (value == kUnlimited) {
        c_.gotoXY(x, y);
        c_.write(std::string(kEntryWidth, ' '));
        c_.gotoXY(x, y);
      }
      const std::string typed = digits + static_cast<char>(key);
      // For example, after "25", typing '6' gives 256, which is over 255 and is ignored, while
      // typing '5' gives 255 and is kept. Leading zeros count against the nine positions.
      if (typed.size() <= kEntryWidth && numberOf(typed) <= maximum) {
        digits = typed;
        value = static_cast<uint16_t>(numberOf(digits));
        c_.gotoXY(x + static_cast<int>(digits.size()) - 1, y);
        c_.writeChar(key);
      }
    }
  }
}

// Shows the current text padded to the field's length, with the cursor after it. The entry returns
// only on 00h or Esc, or on 'R' when it is the first key. A later 'R' is typed as a letter.
uint8_t DefaultsScreen::textEntry(std::string& text, size_t maximum, bool path, bool& edited) {
  const int x = c_.whereX(), y = c_.whereY();
  s_.kit.hideCursor();
  c_.write(text);
  if (text.size() < maximum) c_.write(std::string(maximum - text.size(), ' '));
  c_.gotoXY(x + static_cast<int>(text.size()), y);
  s_.helpers->cursorOn();
  bool first = true;
  for (;;) {
    const uint8_t key = upper(c_.readKey());
    if (key == 0 || key == kEsc) return key;
    if (first) {
      if (key == 'R') return key;
      // A first key other than BackSp wipes the field, so typing replaces the old value, while
      // BackSp edits it. Either way, the entry counts as edited from this key on, even if the key
      // is then refused.
      if (key != kBackSp) {
        c_.gotoXY(x, y);
        c_.write(std::string(maximum, ' '));
        c_.gotoXY(x, y);
        text.clear();
      }
      s_.unchanged = false;
      edited = true;
      first = false;
    }
    if (key == kBackSp) {
      if (!text.empty()) {
        text.pop_back();
        const int at = x + static_cast<int>(text.size());
        c_.gotoXY(at, y);
        c_.writeChar(' ');
        c_.gotoXY(at, y);
      }
    } else if (text.size() < maximum && isAllowed(key, path)) {
      c_.writeChar(key);
      text += static_cast<char>(key);
    }
  }
}

// The colour grid opens in its own window. After that window closes, the content window is set
// again, because later drawing expects it.
uint8_t DefaultsScreen::pickColors(uint8_t attribute) {
  s_.kit.openWindow(kGridLeft, kGridTop, kGridRight, kGridBottom, kLabelAttribute);
  pickAttribute(s_, attribute);
  s_.kit.closeWindows(1);
  contentWindow();
  return attribute;
}

// Space: the item's own change; false when the item has none.
bool DefaultsScreen::spaceChange() {
  if (page_ == 1) {
    switch (item_) {
      case 1:
        // For example, switching to 160 columns with 100 rows would need 32000 bytes, so the rows
        // drop to 50. With 43 rows, 160 × 43 × 2 = 13760 fits, and the rows stay.
        if (r_.sheet_width == kNarrowSheet) {
          r_.sheet_width = kWideSheet;
          if (uint32_t{kWideSheet} * r_.sheet_rows * kCellBytes > kWorksheetLimit) {
            r_.sheet_rows = kWideSheetRows;
          }
        } else {
          r_.sheet_width = kNarrowSheet;
        }
        return true;
      case 2: {
        size_t at = 0;
        while (at < kSheetDepths.size() && kSheetDepths[at] != r_.sheet_rows) ++at;
        r_.sheet_rows = at + 1 < kSheetDepths.size() ? kSheetDepths[at + 1] : kSheetDepths[0];
        // A depth too large for 160 columns narrows the sheet to 80. The sheet is then never
        // shallower than the screen, when the screen's rows are in use.
        if (uint32_t{r_.sheet_width} * r_.sheet_rows * kCellBytes > kWorksheetLimit) {
          r_.sheet_width = kNarrowSheet;
        }
        if (r_.use_screen_rows == 1 && r_.sheet_rows < s_.screen_rows) {
          r_.sheet_rows = s_.screen_rows;
        }
        return true;
      }
      case 3:
        // On a 25-row screen this always switches off; otherwise it toggles.
        r_.use_screen_rows =
            s_.screen_rows == kUsualScreenRows ? 0 : (r_.use_screen_rows == 1 ? 0 : 1);
        if (r_.use_screen_rows == 1 && r_.sheet_rows < s_.screen_rows) {
          r_.sheet_rows = s_.screen_rows;
        }
        return true;
      case 4: {
        // The attribute is built as background × 16 + foreground. The result keeps the low four
        // bits and bit 7 as foreground, and bits 4 to 6 as background.
        const uint8_t a =
            pickColors(static_cast<uint8_t>(r_.initial_background * 16 + r_.initial_foreground));
        r_.initial_foreground = a & 0x8F;
        r_.initial_background = (a >> 4) & 0x07;
        return true;
      }
      case 5:
        r_.default_background =
            (pickColors(static_cast<uint8_t>(r_.default_background * 16)) >> 4) & 0x07;
        return true;
      case 6:
        nextLetter(r_.save_format, kSelectableFormats);
        return true;
      case 7:
        nextLetter(r_.load_format, kSelectableFormats);
        return true;
      case 10:
        // Cycles 0, 1, 2, and back to 0.
        r_.ask_save_changes = r_.ask_save_changes < 2 ? r_.ask_save_changes + 1 : 0;
        return true;
      default:
        return false;
    }
  }
  if (page_ == 3 && item_ == 16) {
    nextLetter(r_.source_save_mode, kSaveModes);
    return true;
  }
  if (page_ == 3 && item_ == 21) {
    nextLetter(r_.ansi_preparation, kPreparations);
    return true;
  }
  return false;
}

// Y or N: sets the item's flag; false when the item is no Y/N question.
bool DefaultsScreen::yesNoChange(bool yes) {
  const uint8_t flag = yes ? 1 : 0;
  uint8_t* field = nullptr;
  if (page_ == 1 && item_ == 8) field = &r_.create_backups;
  if (page_ == 1 && item_ == 9) field = &r_.save_pick_list;
  if (page_ == 2 && item_ == 1) field = &r_.alt_key_help;
  if (page_ == 2 && item_ == 3) field = &r_.keep_wildcards;
  if (page_ == 3 && item_ == 17) field = &r_.filter_solid_spaces;
  if (page_ == 3 && item_ == 18) field = &r_.force_crlf;
  if (page_ == 3 && item_ == 20) field = &r_.reset_colors_at_end;
  if (page_ == 3 && item_ == 19) {
    r_.omit_blank_lines = yes ? 0 : 1;  // the question asks the opposite
    return true;
  }
  if (!field) return false;
  *field = flag;
  return true;
}

// The page layer count and the last extension are not touched here. pageLayerNote later checks the
// layers against the restored size.
void DefaultsScreen::restoreDefaults() {
  r_.sheet_width = kNarrowSheet;
  r_.sheet_rows = kUsualScreenRows;
  r_.use_screen_rows = 0;
  r_.initial_foreground = 15;
  r_.initial_background = 0;
  r_.default_background = 0;
  r_.keep_wildcards = 0;
  r_.load_format = 'A';
  r_.save_format = 'A';
  r_.create_backups = 0;
  r_.save_pick_list = 1;
  r_.ask_save_changes = 0;
  r_.alt_key_help = 1;
  r_.blank_minutes = 10;
  r_.swap_path.set("");
  r_.listing_path.set("");
  r_.source_save_mode = 'N';
  r_.filter_solid_spaces = 1;
  r_.force_crlf = 0;
  r_.reset_colors_at_end = 0;
  r_.ansi_preparation = 'C';
  r_.ansi_slow_down = 0;
  r_.ansi_line_length = kByteMaximum;
  // The backup files' extension, the last, keeps its value.
  for (size_t i = 0; i + 1 < kExtensionCount; ++i) {
    r_.extensions[i] = s_.factory_record.extensions[i];
  }
}

// One item's input and its effect; true when the page must be drawn again.
bool DefaultsScreen::keyLoop() {
  for (;;) {
    s_.kit.hideCursor();
    centred(kHelpRow, helpText(), kLabelAttribute);
    const Place p = place();
    c_.gotoXY(p.marker_column, p.marker_row);
    c_.writeChar('>');
    c_.setAttribute(kValueAttribute);
    const uint8_t key = upper(readInput());
    c_.gotoXY(p.marker_column, p.marker_row);
    c_.writeChar(' ');
    const int count = kItemCounts[page_ - 1];
    if (key == 0) {
      const uint8_t scan = c_.readKey();
      const int was = page_;
      if (scan == pc::scan::kUp) --item_;
      if (scan == pc::scan::kDown) ++item_;
      if (scan == pc::scan::kPgUp) page_ = page_ == 1 ? kPages : page_ - 1;
      if (scan == pc::scan::kPgDn) page_ = page_ == kPages ? 1 : page_ + 1;
      // Clamped against the item count of the page the key was read on. When the page changed, run
      // then resets the item to 1.
      item_ = std::max(1, std::min(item_, count));
      if (page_ != was) return true;
    } else if (key == kEsc) {
      leave_ = true;
      return true;
    } else if (key == ' ') {
      if (spaceChange()) {
        s_.unchanged = false;
        return true;
      }
    } else if (key == 'Y' || key == 'N') {
      if (yesNoChange(key == 'Y')) {
        s_.unchanged = false;
        return true;
      }
    } else if (key == 'R') {
      restoreDefaults();
      s_.unchanged = false;
      return true;
    }
  }
}

// Lowers the layer count until layers × width × rows fits in 16000 cells. For example, with 80 ×
// 25 = 2000 cells, 10 layers become 8. When the count would change, the screen beeps three times
// and waits for Enter; the result is only shown, never stored.
void DefaultsScreen::pageLayerNote() {
  constexpr uint32_t kPauseMs = 100;
  const uint64_t cells = uint64_t{r_.sheet_width} * r_.sheet_rows;
  uint32_t n = r_.page_layers;
  while (n > 1 && n * cells > kWorksheetLimit) --n;
  if (n == r_.page_layers) return;
  s_.helpers->beep();
  c_.delay(kPauseMs);
  s_.helpers->beep();
  c_.delay(kPauseMs);
  s_.helpers->beep();
  centred(kHelpRow,
          "NOTE: THIS CONFIGURATION WILL PERMIT ONLY " + std::to_string(n) +
              " PAGE LAYERS.  PRESS [ENTER]",
          kValueAttribute);
  for (;;) {
    const uint8_t key = c_.readKey();
    if (key == kEnter) break;
    // An extended key's scan code is read too, so it cannot be taken as Enter.
    if (key == 0) c_.readKey();
  }
}

void DefaultsScreen::run() {
  // The header, separator and key line are drawn once. Each pass only rewrites the page digit and
  // the window's contents.
  s_.helpers->screenHeader(kTitle);
  fullScreen();
  c_.gotoXY(kSeparatorColumn, kSeparatorRow);
  c_.setAttribute(kLabelAttribute);
  c_.write(std::string(kSeparatorLength, static_cast<char>(frame::kHorizontal)));
  c_.gotoXY(kKeyLineColumn, kKeyLineRow);
  s_.helpers->writeMarked(kKeyLine);
  page_ = 1;
  while (!leave_) {
    s_.kit.hideCursor();
    fullScreen();
    c_.gotoXY(kPageNumberColumn, kPageNumberRow);
    c_.setAttribute(kLabelAttribute);
    c_.writeChar(static_cast<uint8_t>('0' + page_));
    contentWindow();
    // A new page clears the window and starts at item 1. When the same page is redrawn, value()
    // clears each line's old tail instead.
    if (page_ != shown_page_) {
      c_.setAttribute(kLabelAttribute);
      c_.clearScreen();
      item_ = 1;
    } else {
      c_.gotoXY(1, 1);
    }
    shown_page_ = page_;
    drawPage();
    keyLoop();
  }
  pageLayerNote();
  s_.kit.closeWindows(1);
}

}  // namespace

// Runs the whole default settings screen on the shared setup state and returns when it is left
// with Esc.
void defaultsScreen(SetupState& s) {
  DefaultsScreen(s).run();
}

}  // namespace oxsetup
