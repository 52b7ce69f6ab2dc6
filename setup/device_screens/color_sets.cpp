/*
 * Edits the three colour sets of the config record through nested menus and an attribute grid.
 * colorsScreen copies the chosen set into a working copy and offers the six item groups. pickItem
 * lists a group's items and, for the picked one, opens a sample window and a grid window.
 * pickAttribute then changes that item's byte in the working copy in place, redrawing the
 * miniature through drawColorSample after every key. The working copy goes back into the chosen
 * set only when its group menu is left with Esc.
 */
#include "setup/device_screens/color_sets.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/keys.h"
#include "setup/pictures/pictures.h"
#include "setup/screens/screens.h"
#include "setup/ui/cells.h"

namespace oxsetup {
namespace {

constexpr uint8_t kEnter = 0x0D, kEsc = 0x1B;
constexpr uint8_t kWindowAttribute = 0x07, kDisabledAttribute = 0x08, kTitleAttribute = 0x0F;
// A text attribute byte splits into foreground bits 0-3, background bits 4-6 and the blink bit 7.
constexpr uint8_t kForegroundBits = 0x0F, kBackgroundBits = 0x70, kBlinkBit = 0x80;
// One step left or right on the grid is one background, so one grid column.
constexpr uint8_t kBackgroundStep = 0x10;
constexpr uint8_t kHalfBlock = 0xDC;

// The attribute grid: background b, foreground f at screen row 5 + f, columns 2 + 3b to
// 4 + 3b; a closing row of black lower halves under it.
constexpr int kGridTop = 5, kGridLeft = 2, kGridCellWidth = 3;
constexpr int kForegrounds = 16, kBackgrounds = 8;
// Row 21, just under the sixteen foreground rows 5 to 20.
constexpr int kGridClosingRow = kGridTop + kForegrounds;
constexpr int kGridHelpColumn = 2, kGridHelpRow = 22;

// The windows of an item: the sample beside the grid.
constexpr int kSampleLeft = 29, kSampleTop = 4, kSampleRight = 78, kSampleBottom = 18;
constexpr int kGridWindowLeft = 2, kGridWindowTop = 4, kGridWindowRight = 25,
              kGridWindowBottom = 21;
// The centring counts the whole entry text, prefix included, though only the part after the prefix
// is written: "?A Window Border" (16) starts at column (27 - 16) / 2 + 1 = 6.
constexpr int kItemNameSpan = 27;   // the grid window's width the item name is centred in
constexpr size_t kEntryPrefix = 3;  // "?A " before an item's name

// The sample colour map: unassigned codes give black, code 0Eh yellow. Logical colour i
// (1 to 7) takes an item's foreground at entry i and its background at entry 16 + i.
constexpr ColorMap kSampleMapStart = {0,    0,    0,    0,    0,    0,    0,    0,
                                      0,    0,    0,    0,    0,    0,    0x0E, 0,
                                      0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
constexpr size_t kLogicalColors = 7;
constexpr size_t kBackgroundEntries = 16;

// A logical colour marked kUnset leaves its map entries as they stand, from the start map or from
// an earlier picture of the same sample.
constexpr int kUnset = -1;
using LogicalColors = std::array<int, kLogicalColors>;  // items of colours 1 to 7, or kUnset

// A picture decoded with its top left at the 1-based column and row, after logical colours 1 to 7
// are loaded from the listed colour set items.
struct PictureStep {
  std::span<const uint8_t> picture;
  int column, row;
  LogicalColors colors;
};
// Text written over a decoded picture; only the characters change, each cell keeps its attribute.
struct WordStep {
  std::string_view text;
  int column, row;
};
struct Sample {
  std::vector<PictureStep> pictures;
  std::vector<WordStep> words;
};

// The items behind the status line of the edit screen (picture B), and the same with another
// mode indicator.
constexpr LogicalColors kStatusLine = {5, 6, 10, 11, 14, 15, 16};
// Swaps the item of logical colour 2 (item 6 in kStatusLine). For example, statusLineWithMode(8)
// gives {5, 8, 10, 11, 14, 15, 16}.
constexpr LogicalColors statusLineWithMode(int mode_item) {
  LogicalColors c = kStatusLine;
  c[1] = mode_item;
  return c;
}
// Items 0 to 4 colour the dialog picture; colours 6 and 7 are left unset.
constexpr LogicalColors kDialog = {0, 1, 2, 3, 4, kUnset, kUnset};
constexpr int kModeColumn = 44, kPageColumn = 54, kStatusRow = 18;

const Sample& sampleOf(int sample) {
  using namespace pictures;
  static const std::array<Sample, 9> kSamples = {{
      {{{kSampleA, 29, 4, kDialog}, {kSampleB, 29, 18, kStatusLine}}, {}},
      {{{kSampleC, 29, 4, {32, 13, kUnset, kUnset, kUnset, kUnset, kUnset}},
        {kSampleB, 29, 18, {5, 7, 10, 12, 14, 15, 16}}},
       {{"Draw", kModeColumn, kStatusRow}, {"Anim", kPageColumn, kStatusRow}}},
      {{{kSampleA, 29, 4, kDialog}, {kSampleB, 29, 18, statusLineWithMode(8)}},
       {{"Attr", kModeColumn, kStatusRow}}},
      {{{kSampleA, 29, 4, kDialog}, {kSampleB, 29, 18, statusLineWithMode(9)}},
       {{"FONT", kModeColumn, kStatusRow}}},
      {{{kSampleD, 29, 4, {22, 21, 23, 24, 25, kUnset, kUnset}}}, {}},
      {{{kSampleE, 29, 4, {22, 26, 23, 27, kUnset, kUnset, kUnset}}}, {}},
      {{{kSampleF, 29, 4, {3, 28, 30, 29, 31, kUnset, kUnset}}}, {}},
      {{{kSampleG, 29, 4, {33, 34, 35, 36, kUnset, kUnset, kUnset}},
        {kSampleH, 32, 5, {36, 37, 38, 39, 40, kUnset, kUnset}}},
       {}},
      {{{kSampleI, 29, 4, {17, 18, 19, 20, kUnset, kUnset, kUnset}}}, {}},
  }};
  // Samples are numbered from 1, so sample must lie in 1 to 9; drawColorSample checks this before
  // calling.
  return kSamples[sample - 1];
}

// An item group of the Edit Colors menu: its menu's entry size and, per selectable entry,
// the text, the colour set item and the sample.
struct GroupRow {
  std::string_view text;
  // Index of the item's byte in the ColorSet.
  int item;
  // Number of the miniature (1 to 9) drawn beside the grid for this item.
  int sample;
};
struct Group {
  // Bytes per menu entry: a length byte, then up to entry_size - 1 characters of text.
  size_t entry_size;
  std::vector<GroupRow> rows;
};

// The order follows the Edit Colors menu entries A to F, so colorsScreen picks a group by its menu
// entry minus kSetEntry.
const std::array<Group, 6>& groups() {
  static const std::array<Group, 6> kGroups = {{
      {26,
       {{"?A Window Border", 0, 1},
        {"?B Window Normal", 1, 1},
        {"?C Window Highlight", 2, 1},
        {"?D Status Line Normal", 3, 1},
        {"?E Status Line Highlight", 4, 1},
        {"?F Cursor Coordinates", 5, 1},
        {"?G Text Mode Indicator", 6, 1},
        {"?H Draw Mode Indicator", 7, 2},
        {"?I Color Draw Indicator", 8, 3},
        {"?J Font Mode Indicator", 9, 4},
        {"?K Insert Indicator", 10, 1},
        {"?L Normal Mode Page Num.", 11, 1},
        {"?M Animation Page Number", 12, 2},
        {"?N Animation Count", 13, 2},
        {"?O Function Set Number", 14, 1},
        {"?P Function Set Normal", 15, 1},
        {"?Q Function Set Highlight", 16, 1},
        {"?R Ruler Color", 32, 2}}},
      {21,
       {{"?A Normal Text", 17, 9},
        {"?B Symbol Border", 18, 9},
        {"?C Odd Symbol Lines", 19, 9},
        {"?D Even Symbol Lines", 20, 9}}},
      {20,
       {{"?A Window Title", 21, 5},
        {"?B Window Border", 22, 5},
        {"?C Window Text", 23, 5},
        {"?D Highlighted Text", 24, 5},
        {"?E Prominent Text", 25, 5}}},
      {20, {{"?A Normal Text", 26, 6}, {"?B Highlighted Text", 27, 6}}},
      // The directory names come after the highlighted file on the menu, not in the set.
      {21,
       {{"?A Current Directory", 28, 7},
        {"?B Normal File", 29, 7},
        {"?C Highlighted File", 31, 7},
        {"?D Directory Name", 30, 7}}},
      {28,
       {{"?A Pull Down Menu Normal", 33, 8},
        {"?B Pull Down Menu Highlight", 34, 8},
        {"?C Pull Down Menu Select", 35, 8},
        {"?D Menu Window Border", 36, 8},
        {"?E Menu Window Normal", 37, 8},
        {"?F Menu Window Highlight", 38, 8},
        {"?G Menu Window Select", 39, 8},
        {"?H Menu Shortcut Keys", 40, 8}}},
  }};
  return kGroups;
}

// The group's menu: a blank first line, then its rows' texts.
MenuList groupMenu(const Group& g) {
  MenuList list({" "}, g.entry_size);
  // Room for the blank line, one entry per row and one more entry that stays all zero. For
  // example, group 2 has 4 rows and size 21, giving 126 bytes.
  list.slots.assign((g.rows.size() + 2) * g.entry_size, 0);
  // Entry 0 is the blank first line: length 1, one space.
  list.slots[0] = 1;
  list.slots[1] = ' ';
  for (size_t i = 0; i < g.rows.size(); ++i) {
    const std::string_view text = g.rows[i].text;
    // Row i goes in entry i + 1. With entry size 26, the first row starts at byte 26.
    const size_t at = (i + 1) * g.entry_size;
    // The length byte plus the text must fit the entry; the longest text, "?B Pull Down Menu
    // Highlight" (27), fits its 28-byte entries.
    list.slots[at] = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), list.slots.begin() + static_cast<long>(at + 1));
  }
  return list;
}

pc::FarPtr screenCells(SetupState& s) {
  return *s.kit.screenBuffer();
}

// Writes straight into screen memory. Each position is three cells (space, lower half block,
// space) in attribute b * 16 + f; for example, b = 4 and f = 15 give 4Fh at columns 14 to 16, row
// 20.
void drawGrid(SetupState& s) {
  pc::Memory& mem = s.kit.memory();
  const pc::FarPtr screen = screenCells(s);
  for (int b = 0; b < kBackgrounds; ++b) {
    for (int f = 0; f < kForegrounds; ++f) {
      const auto attribute = static_cast<uint8_t>(b * 16 + f);
      const pc::FarPtr at = cellAddress(screen, kGridLeft + kGridCellWidth * b, kGridTop + f);
      // A cell is a 16-bit word with the character in the low byte and the attribute in the high
      // byte; at + 2 is the next cell.
      mem.write16(at, static_cast<uint16_t>(' ' | attribute << 8));
      mem.write16(at + 2, static_cast<uint16_t>(kHalfBlock | attribute << 8));
      mem.write16(at + 4, static_cast<uint16_t>(' ' | attribute << 8));
    }
    // Under each background column, half blocks with foreground 0 on that background close the
    // grid.
    const pc::FarPtr closing = cellAddress(screen, kGridLeft + kGridCellWidth * b, kGridClosingRow);
    for (int i = 0; i < kGridCellWidth; ++i) {
      mem.write16(closing + static_cast<uint16_t>(i * 2),
                  static_cast<uint16_t>(kHalfBlock | (b * 16) << 8));
    }
  }
}

// The attribute byte of the middle cell of a grid position.
pc::FarPtr markCell(SetupState& s, uint8_t value) {
  // The blink bit is ignored here, so 9Eh marks the same position as 1Eh. 4Fh gives the middle
  // cell at column 15, row 20; the + 1 selects its attribute byte.
  const int f = value & kForegroundBits, b = (value & kBackgroundBits) >> 4;
  return cellAddress(screenCells(s), kGridLeft + kGridCellWidth * b + 1, kGridTop + f) + 1;
}

// Up and down keep the high nibble, blink bit included. Left and right rebuild the byte from f and
// the three background bits, so they drop the blink bit: 9Eh moved left gives 0Eh.
uint8_t moved(uint8_t value, uint8_t scan) {
  const uint8_t f = value & kForegroundBits, b = value & kBackgroundBits;
  switch (scan) {
    case pc::scan::kUp:
      // Adding 15 modulo 16 steps back one: foreground 0 goes up to 15, so 40h becomes 4Fh.
      return static_cast<uint8_t>((value & 0xF0) | ((f + kForegrounds - 1) % kForegrounds));
    case pc::scan::kDown:
      return static_cast<uint8_t>((value & 0xF0) | ((f + 1) % kForegrounds));
    case pc::scan::kLeft:
      // Adding 70h is taking 10h away, within the three background bits.
      return static_cast<uint8_t>(f | ((b + kBackgroundBits) & kBackgroundBits));
    case pc::scan::kRight:
      // Background 7 plus 10h is 80h, and the mask gives 0, so 7Fh moves right to 0Fh.
      return static_cast<uint8_t>(f | ((b + kBackgroundStep) & kBackgroundBits));
    default:
      return value;
  }
}

// Runs the item menu of one group until Esc.
void pickItem(SetupState& s, const Group& group, ColorSet& working) {
  constexpr int kMenuLeft = 3, kMenuTop = 3;
  MenuList menu = groupMenu(group);
  for (;;) {
    // Entry 1 is the blank line, so the group's rows are entries 2 onward.
    const int n = s.kit.menu(kMenuLeft, kMenuTop, kWindowAttribute, kDisabledAttribute, menu);
    if (n == kMenuEscape) {
      s.kit.closeWindows(1);
      return;
    }
    // Entries outside the rows (the blank line, or beyond the last row) re-run the menu.
    if (n < 2 || static_cast<size_t>(n - 1) > group.rows.size()) continue;
    const GroupRow& row = group.rows[n - 2];
    // The sample window opens first and the grid window on top; both close together after the grid
    // ends.
    s.kit.openWindow(kSampleLeft, kSampleTop, kSampleRight, kSampleBottom, kWindowAttribute);
    drawColorSample(s, row.sample, working);
    s.kit.openWindow(kGridWindowLeft, kGridWindowTop, kGridWindowRight, kGridWindowBottom,
                     kWindowAttribute);
    const int length = static_cast<int>(row.text.size());
    s.console.gotoXY((kItemNameSpan - length) / 2 + 1, 1);
    s.console.setAttribute(kTitleAttribute);
    s.helpers->writeText(row.text.substr(kEntryPrefix));
    // The item's byte in the working copy is edited in place, so Enter and Esc both keep the new
    // value, and the sample drawn from working shows every move.
    pickAttribute(s, working[row.item], row.sample, &working);
    s.kit.closeWindows(2);
  }
}

}  // namespace

// Reads the whole screen into a scratch buffer, decodes the sample's pictures and words over it,
// then writes all cells back in one copy. The map restarts from kSampleMapStart on each call.
void drawColorSample(SetupState& s, int sample, const ColorSet& working) {
  ColorMap map = kSampleMapStart;
  pc::Memory& mem = s.kit.memory();
  const pc::FarPtr screen = screenCells(s);
  std::vector<uint16_t> scratch(kScreenCells);
  for (int i = 0; i < kScreenCells; ++i) {
    scratch[i] = mem.read16(screen + static_cast<uint16_t>(i * 2));
  }
  // Any other number, such as kNoSample, writes the screen back unchanged.
  if (sample >= 1 && sample <= 9) {
    const Sample& what = sampleOf(sample);
    for (const PictureStep& step : what.pictures) {
      for (size_t i = 0; i < kLogicalColors; ++i) {
        if (step.colors[i] == kUnset) continue;
        // Logical colour i + 1 takes the item's foreground nibble, and entry 17 + i takes its
        // three background bits ORed with 10h. Item 4Fh, for example, gives 0Fh and 14h.
        const uint8_t a = working[step.colors[i]];
        map[i + 1] = a & kForegroundBits;
        map[kBackgroundEntries + i + 1] = static_cast<uint8_t>(((a >> 4) & 0x07) | 0x10);
      }
      // Turns the 1-based column and row into a cell index into the scratch buffer.
      const size_t start = static_cast<size_t>((step.row - 1) * kScreenColumns + step.column - 1);
      decodeCrunchedScreen(step.picture, std::span(scratch).subspan(start), map);
    }
    for (const WordStep& word : what.words) {
      const size_t start = static_cast<size_t>((word.row - 1) * kScreenColumns + word.column - 1);
      for (size_t i = 0; i < word.text.size(); ++i) {
        uint16_t& cell = scratch[start + i];
        cell = static_cast<uint16_t>((cell & 0xFF00) | static_cast<uint8_t>(word.text[i]));
      }
    }
  }
  copyToScreen(mem, reinterpret_cast<const uint8_t*>(scratch.data()), screen, kScreenCells * 2);
}

void pickAttribute(SetupState& s, uint8_t& attribute, int sample, const ColorSet* working) {
  const uint8_t on_entry = attribute;
  drawGrid(s);
  // A full-screen console window makes the help line's position absolute.
  s.console.window(1, 1, kScreenColumns, kScreenRows);
  s.console.gotoXY(kGridHelpColumn, kGridHelpRow);
  s.helpers->writeMarked("~\x18\x19\x1b\x1a~ Moves - ~ENTER~ Saves");
  pc::Memory& mem = s.kit.memory();
  for (;;) {
    // Redrawn before every key so that the miniature shows the current value; without working, no
    // sample is drawn.
    if (working) drawColorSample(s, sample, *working);
    const pc::FarPtr mark = markCell(s, attribute);
    const uint8_t old = mem.read8(mark);
    // The blink bit marks the current position only while a key is awaited, and it is cleared
    // before any move. Only one grid cell therefore blinks at a time.
    mem.write8(mark, old | kBlinkBit);
    const uint8_t key = s.console.readKey();
    mem.write8(mark, old);
    if (key == kEnter || key == kEsc) break;
    // An extended key arrives as 0 followed by its scan code; every other key is ignored.
    if (key == 0) attribute = moved(attribute, s.console.readKey());
  }
  // Only ever cleared here, so a value moved away and back again counts as no change.
  if (attribute != on_entry) s.unchanged = false;
}

void colorsScreen(SetupState& s) {
  constexpr int kSetMenuLeft = 10, kSetMenuTop = 7;
  constexpr int kEditMenuLeft = 12, kEditMenuTop = 8;
  constexpr int kExplanationRow = 21;
  // Both menus start with a title and a blank line, so sets are entries 3 to 5 and groups are
  // entries 3 to 8.
  constexpr int kSetEntry = 3;  // the first set's entry
  MenuList set_menu({"Select Color Set", " ", "?  Color", "?  Black & White", "?  Monochrome"}, 17);
  MenuList edit_menu(
      {"    Edit Colors", " ", "?A Edit Screen", "?B Function Set Screen", "?C Pop Up Help",
       "?D Main Help Display", "?E Directory Screen", "?F Pull Down Menus"},
      23);
  ConfigRecord& record = s.config.record;
  const std::array<ColorSet*, 3> sets = {&record.color_set_color, &record.color_set_bw,
                                         &record.color_set_mono};
  s.console.gotoXY(1, kExplanationRow);
  s.helpers->writeText(
      "Ornatex holds three complete sets of configurable colors.  Which set is used\r\n"
      "depends on the initial screen mode specified.  If the screen mode is set to\r\n"
      "to default, Ornatex will decide at run-time which set to use.  The sets are\r\n");
  s.helpers->writeText(
      "for color, CGA users with one-color (composite) monitors, and monochrome users.\r\n"
      "Please select the color set to edit.");
  ColorSet working{};
  int r = 0;
  do {
    r = s.kit.menu(kSetMenuLeft, kSetMenuTop, kWindowAttribute, kDisabledAttribute, set_menu);
    // Clears the explanation from row 21 down once a choice is made.
    s.console.window(1, kExplanationRow, kScreenColumns, kScreenRows);
    s.console.clearScreen();
    // Any entry that is not a set leaves chosen null, and working keeps whatever it held.
    ColorSet* chosen = r >= kSetEntry && r < kSetEntry + 3 ? sets[r - kSetEntry] : nullptr;
    if (chosen) working = *chosen;
    if (r > 0) {
      for (;;) {
        const int g = s.kit.menu(kEditMenuLeft, kEditMenuTop, kWindowAttribute, kDisabledAttribute,
                                 edit_menu);
        if (g == kMenuEscape) break;
        if (g >= kSetEntry && g < kSetEntry + static_cast<int>(groups().size())) {
          pickItem(s, groups()[g - kSetEntry], working);
        }
      }
      s.kit.closeWindows(1);
    }
    // Bytes 41 to 48 were copied in with the rest and go back as they came.
    if (chosen) *chosen = working;
  } while (r != kMenuEscape);
  s.kit.closeWindows(1);
  s.helpers->cursorOn();
}

}  // namespace oxsetup
