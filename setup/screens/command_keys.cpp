#include "setup/screens/command_keys.h"

#include <algorithm>
#include <array>

#include "platform/core/bios_data.h"
#include "platform/core/keys.h"
#include "platform/machine/machine.h"
#include "setup/screens/screens.h"
#include "setup/ui/cells.h"

namespace oxsetup {
namespace {

// --- Key names -------------------------------------------------------------------------------

constexpr uint8_t kBackSpace = 0x08, kTab = 0x09, kEnter = 0x0D, kEsc = 0x1B, kSpace = 0x20;
constexpr uint8_t kExtended = 0x00;
constexpr uint8_t kCtrlLetterOffset = 0x40;  // 01h is Ctrl-A

struct NamedCode {
  uint8_t code;
  std::string_view name;
};
// Extended codes with a name of their own. Several keys are known by two codes; 160, 164, 146
// and 148 are the ones the extended keyboard driver produces.
constexpr NamedCode kNamedCodes[] = {
    {15, "ShiftTab"},  {71, "Home"},       {72, "Up"},        {73, "PgUp"},       {75, "Left"},
    {77, "Right"},     {79, "End"},        {80, "Down"},      {81, "PgDn"},       {82, "Ins"},
    {83, "Del"},       {114, "CtrlPrtSc"}, {115, "CtrlLeft"}, {116, "CtrlRight"}, {117, "CtrlEnd"},
    {118, "CtrlPgDn"}, {119, "CtrlHome"},  {129, "Alt0"},     {130, "Alt-"},      {131, "Alt="},
    {132, "CtrlPgUp"}, {133, "F11"},       {152, "F11"},      {134, "F12"},       {153, "F12"},
    {135, "ShiftF11"}, {162, "ShiftF11"},  {136, "ShiftF12"}, {163, "ShiftF12"},  {137, "CtrlF11"},
    {172, "CtrlF11"},  {138, "CtrlF12"},   {173, "CtrlF12"},  {139, "AltF11"},    {182, "AltF11"},
    {140, "AltF12"},   {183, "AltF12"},    {144, "CtrlUp"},   {160, "CtrlUp"},    {150, "CtrlDown"},
    {164, "CtrlDown"}, {146, "AltLeft"},   {155, "AltLeft"},  {148, "AltRight"},  {157, "AltRight"},
};

// Runs of codes named by a prefix and a letter of the keyboard's rows or a number.
struct CodeRun {
  uint8_t first, last;
  std::string_view prefix;
  int base;  // the code that gives position or number 0
  bool letter;
};
constexpr std::string_view kKeyboardRows = "QWERTYUIOP ASDFGHJKL ZXCVBNM";
constexpr CodeRun kCodeRuns[] = {
    {16, 25, "Alt", 15, true},      {30, 38, "Alt", 18, true},     {44, 50, "Alt", 22, true},
    {59, 68, "F", 58, false},       {84, 93, "ShiftF", 83, false}, {94, 103, "CtrlF", 93, false},
    {104, 113, "AltF", 103, false}, {120, 128, "Alt", 119, false},
};

std::string extendedName(uint8_t code) {
  for (const NamedCode& n : kNamedCodes) {
    if (n.code == code) return std::string(n.name);
  }
  for (const CodeRun& run : kCodeRuns) {
    if (code < run.first || code > run.last) continue;
    const int position = code - run.base;
    if (run.letter) return std::string(run.prefix) + kKeyboardRows[position - 1];
    return std::string(run.prefix) + std::to_string(position);
  }
  return "?" + std::to_string(code) + "?";
}

std::string ordinaryName(uint8_t ch) {
  switch (ch) {
    case kBackSpace:
      return "<BackSp>";
    case kTab:
      return "<Tab>";
    case kEnter:
      return "<Enter>";
    case kEsc:
      return "<Esc>";
    case kSpace:
      return "<Space>";
    default:
      if (ch < kSpace)
        return std::string("<Ctrl") + static_cast<char>(ch + kCtrlLetterOffset) + ">";
      return std::string(1, static_cast<char>(ch));
  }
}

// --- The screen ------------------------------------------------------------------------------

constexpr int kRowCount = static_cast<int>(kCommandKeyCount);
constexpr std::string_view kTitle = "Ornatex Editor Commands Installation";

struct NamedRow {
  std::string_view name;
  uint16_t entry;
};
// Rows 1 to 49; the special characters and function sets follow.
constexpr NamedRow kNamedRows[] = {
    {"Cursor Up", 1},
    {"Cursor Down", 2},
    {"Cursor Left", 3},
    {"Cursor Right", 4},
    {"First character on line", 31},
    {"Last character on line", 32},
    {"Upper-left corner", 33},
    {"Lower-right corner", 34},
    {"Left border of screen", 39},
    {"Right border of screen", 40},
    {"Top of screen", 41},
    {"Bottom of screen", 42},
    {"Move to next Tab setting", 43},
    {"Move to previous Tab", 44},
    {"Increase foreground color", 35},
    {"Decrease foreground color", 36},
    {"Increase background color", 38},
    {"Decrease background color", 37},
    {"Change color attributes", 5},
    {"Block commands", 6},
    {"Clear Screen", 7},
    {"Default colors", 8},
    {"Select edit page/layer", 9},
    {"Display function key sets", 10},
    {"Global screen operations", 11},
    {"Help", 12},
    {"Insert line", 13},
    {"Animation Options", 14},
    {"Delete a file", 15},
    {"Load a file", 16},
    {"Toggle line draw mode", 17},
    {"Ruler", 18},
    {"Change current directory", 19},
    {"Paint area", 20},
    {"Animation screen redraw", 21},
    {"Restore line", 22},
    {"Save screen", 23},
    {"Set Tab line", 24},
    {"Use colors under cursor", 25},
    {"View a file", 26},
    {"Edit animation character", 27},
    {"Exit Ornatex", 28},
    {"Delete line", 29},
    {"Delete animation entry", 30},
    {"Toggle full screen edit", 65},
    {"Toggle color draw mode", 71},
    {"Program macro keys", 72},
    {"Delete column", 73},
    {"Insert column", 74},
};
constexpr int kNamedRowCount = static_cast<int>(std::size(kNamedRows));
constexpr int kFirstFunctionSetRow = 60, kFunctionSetEntryGap = 70;  // rows 70 on skip entry 65
constexpr int kSpecialCharacterRows = 10;

// The numbered rows' names: the text's last character replaced by the number's digits.
std::string numberedName(std::string_view text, int number) {
  std::string name(text);
  name.pop_back();
  return name + std::to_string(number);
}

// The list window and where a row's parts stand in it.
constexpr int kListLeft = 2, kListTop = 4, kListRight = 79, kListBottom = 22;
constexpr int kListLines = kListBottom - kListTop + 1;
constexpr int kNameColumn = 2, kFactoryColumn = 29, kCurrentColumn = 48, kMarkColumn = 77;
// Loaded sequences can name longer than any key that can be recorded; their names are cut
// where the mark begins, so a line never wraps into the next.
constexpr size_t kCurrentNameWidth = kMarkColumn - kCurrentColumn;
constexpr int kRuleColumn = 2, kRuleRow = 23, kRuleLength = 78;
// The prompt area: one line at the bottom, in a window that starts higher up.
constexpr int kPromptLeft = 3, kPromptTop = 2, kPromptRight = 79, kPromptBottom = 24;
constexpr int kPromptLine = kPromptBottom - kPromptTop + 1;
constexpr int kResetQuestionColumn = 15, kSaveQuestionColumn = 17;

constexpr uint8_t kRowAttribute = 0x07, kCurrentRowAttribute = 0x70, kRecordingAttribute = 0x0F,
                  kPromptAttribute = 0x0F;
constexpr int kLastLine = kListLines - 1;  // the line of row `top` + 18
constexpr int kPageStep = 18;
constexpr int kLastTop = kRowCount - kListLines + 1;
constexpr int kDuplicateContextLines = 9;  // a duplicate found on leaving is shown mid-list
constexpr size_t kMaxSequence = PString<4>::kCapacity;
constexpr int kBiosCopiesToDiscard = 3;

constexpr std::string_view kHelpLine =
    "~\x18\x19~ Scroll - ~PgUp PgDn~ Page - [~ENTER~] modify - ~R~estore defaults - [~ESC~] Save";
constexpr std::string_view kResetQuestion = "Do you want to reset to factory defaults";
constexpr std::string_view kSaveQuestion = "Do you want to save the changes made";
constexpr std::string_view kDuplicateMessage =
    "       There are entries with duplicate values.  Please clear this up.";

uint8_t upper(uint8_t ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - ('a' - 'A')) : ch;
}

bool refusedInSequence(uint8_t ch) {
  return ch == kEnter || ch == kEsc || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

std::string padded(std::string text, size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

class CommandKeyScreen {
 public:
  explicit CommandKeyScreen(SetupState& s) : s_(s), help_(*s.helpers), console_(s.console) {
    for (int r = 1; r <= kRowCount; ++r) {
      Row& row = rows_[r - 1];
      if (r <= kNamedRowCount) {
        row.name = kNamedRows[r - 1].name;
        row.entry = kNamedRows[r - 1].entry;
      } else if (r < kFirstFunctionSetRow) {
        // Entries 45 to 64 follow the rows five behind; entry 65 is a named row, so the last
        // function sets are four behind.
        row.name = numberedName("Special character 0", r - kNamedRowCount);
        row.entry = static_cast<uint16_t>(r - 5);
      } else {
        row.name = numberedName("Select function set 0", r - kFirstFunctionSetRow + 1);
        row.entry = static_cast<uint16_t>(r < kFunctionSetEntryGap ? r - 5 : r - 4);
      }
    }
    static_assert(kNamedRowCount + kSpecialCharacterRows + 1 == kFirstFunctionSetRow);
  }

  void run();

 private:
  struct Row {
    std::string name;
    uint16_t entry = 0;
    bool duplicate = false;
    PString<4> loaded;  // as read, every byte, so No gives back exactly what was there
  };

  CommandKeyEntry& entryOf(int r) {
    return s_.config.block.fields.command_keys[rows_[r - 1].entry - 1];
  }
  std::string currentKey(int r) { return entryOf(r).current.text(); }
  bool& duplicate(int r) { return rows_[r - 1].duplicate; }

  bool biosHasKey();
  bool keyWaiting();
  uint8_t nextKeyByte();
  void waitForKey();

  void listWindow() { console_.window(kListLeft, kListTop, kListRight, kListBottom); }
  void promptArea();
  void drawCommandRow(int line, uint8_t attribute);
  void drawCurrentRow(uint8_t attribute) { drawCommandRow(current_ - top_, attribute); }
  void drawList();
  void drawHelpLine();
  void drawRule();

  void moveBy(int step);
  void restoreDefaults();
  void capture();
  bool leave();

  SetupState& s_;
  ConsoleHelpers& help_;
  pc::Console& console_;
  std::array<Row, kCommandKeyCount> rows_{};
  int top_ = 1, current_ = 1;
  uint8_t pending_ = 0;  // the second byte of an extended key, not yet taken
};

// The BIOS keeps its buffer's head and tail in its data area: a key is there when they differ.
// The keyboard service's test gives the host a turn when the buffer is empty, so a keystroke
// could land in the middle of discarding or gathering bytes and be lost or merged; typed by a
// person, it never comes that fast.
bool CommandKeyScreen::biosHasKey() {
  const pc::Memory& memory = s_.machine.memory();
  return memory.read16(pc::bda::at(pc::bda::kKeyBufferHead)) !=
         memory.read16(pc::bda::at(pc::bda::kKeyBufferTail));
}

bool CommandKeyScreen::keyWaiting() {
  return s_.captured_key != 0 || biosHasKey() || pending_ != 0;
}

void CommandKeyScreen::waitForKey() {
  // The key-pressed test lets the machine wait for the keyboard when nothing is there.
  while (!keyWaiting()) console_.keyPressed();
}

uint8_t CommandKeyScreen::nextKeyByte() {
  waitForKey();
  if (pending_ != 0) {
    const uint8_t b = pending_;
    pending_ = 0;
    return b;
  }
  if (s_.captured_key != 0) {
    // The keyboard driver's code stands for the whole keystroke: what the BIOS stored for the
    // same keystroke goes.
    pending_ = s_.captured_key;
    s_.captured_key = 0;
    for (int i = 0; i < kBiosCopiesToDiscard; ++i) {
      if (biosHasKey() && console_.readKey() == kExtended) console_.readKey();
    }
    return kExtended;
  }
  const uint8_t b = console_.readKey();
  if (b == kExtended) pending_ = console_.readKey();
  return b;
}

void CommandKeyScreen::promptArea() {
  console_.window(kPromptLeft, kPromptTop, kPromptRight, kPromptBottom);
  console_.gotoXY(1, kPromptLine);
  console_.setAttribute(kRowAttribute);
  console_.clearToEndOfLine();
  console_.setAttribute(kPromptAttribute);
}

void CommandKeyScreen::drawCommandRow(int line, uint8_t attribute) {
  listWindow();
  const int r = top_ + line;
  console_.setAttribute(kRowAttribute);
  console_.gotoXY(1, line + 1);
  console_.clearToEndOfLine();
  if (r > kRowCount) return;
  // The row is one bar from the list's first column up to the mark.
  console_.setAttribute(attribute);
  std::string text = padded(" ", kNameColumn - 1);
  text += padded(rows_[r - 1].name, kFactoryColumn - kNameColumn);
  text += padded(keyName(entryOf(r).factory.text()), kCurrentColumn - kFactoryColumn);
  text += padded(keyName(currentKey(r)).substr(0, kCurrentNameWidth), kCurrentNameWidth);
  console_.write(text);
  if (duplicate(r)) {
    console_.gotoXY(kMarkColumn, line + 1);
    help_.writeMarked("*");
  }
}

void CommandKeyScreen::drawList() {
  for (int line = 0; line < kListLines; ++line) drawCommandRow(line, kRowAttribute);
}

void CommandKeyScreen::drawHelpLine() {
  promptArea();
  help_.writeMarked(kHelpLine);
}

void CommandKeyScreen::drawRule() {
  pc::Memory& memory = s_.kit.memory();
  const pc::FarPtr start = cellAddress(*s_.kit.screenBuffer(), kRuleColumn, kRuleRow);
  for (int i = 0; i < kRuleLength; ++i) {
    memory.write16(start + static_cast<uint16_t>(i * 2),
                   static_cast<uint16_t>(kRowAttribute << 8 | frame::kHorizontal));
  }
}

void CommandKeyScreen::moveBy(int step) {
  drawCurrentRow(kRowAttribute);
  current_ = std::clamp(current_ + step, 1, kRowCount);
  if (step == 1 && current_ > top_ + kLastLine) {
    ++top_;
    listWindow();
    console_.setAttribute(kRowAttribute);
    console_.gotoXY(1, 1);
    console_.deleteLine();
  } else if (step == -1 && current_ < top_) {
    --top_;
    listWindow();
    console_.setAttribute(kRowAttribute);
    console_.gotoXY(1, 1);
    console_.insertLine();
  } else if (current_ > top_ + kLastLine) {
    top_ = current_ - kLastLine;
    drawList();
  } else if (current_ < top_) {
    top_ = current_;
    drawList();
  }
}

void CommandKeyScreen::restoreDefaults() {
  promptArea();
  console_.gotoXY(kResetQuestionColumn, kPromptLine);
  if (!help_.queryYesNo(kResetQuestion)) return;
  for (CommandKeyEntry& e : s_.config.block.fields.command_keys) e.current.set(e.factory.text());
  for (Row& row : rows_) row.duplicate = false;
}

void CommandKeyScreen::capture() {
  const int c = current_;
  const std::string old = currentKey(c);
  int other = 0;
  for (int r = 1; r <= kRowCount; ++r) {
    if (currentKey(r) != old) continue;
    duplicate(r) = false;
    if (r != c) other = r;
  }

  std::string sequence;
  drawCurrentRow(kRecordingAttribute);
  const int line = current_ - top_ + 1;
  uint8_t b = 0;
  do {
    listWindow();
    console_.setAttribute(kRecordingAttribute);
    console_.gotoXY(kCurrentColumn, line);
    console_.write(keyName(sequence).substr(0, kCurrentNameWidth));
    console_.clearToEndOfLine();
    b = upper(nextKeyByte());
    if (b == kBackSpace) {
      if (!sequence.empty()) sequence.pop_back();
      if (!sequence.empty() && sequence.back() == static_cast<char>(kExtended)) sequence.pop_back();
    } else if (refusedInSequence(b)) {
      // not part of a key sequence
    } else if ((sequence.size() == kMaxSequence - 1 && b == kExtended) ||
               sequence.size() >= kMaxSequence) {
      while (keyWaiting()) nextKeyByte();  // does not fit: dropped with everything typed ahead
    } else {
      sequence.push_back(static_cast<char>(b));
      while (keyWaiting()) sequence.push_back(static_cast<char>(nextKeyByte()));
    }
  } while (b != kEnter);

  // Keys typed ahead may have run past the limit; an extended key cut in half is not kept.
  if (sequence.size() > kMaxSequence) sequence.resize(kMaxSequence);
  if (sequence.size() == kMaxSequence && sequence.back() == static_cast<char>(kExtended)) {
    sequence.pop_back();
  }
  entryOf(c).current.set(sequence);

  bool found = false;
  for (int r = 1; r <= kRowCount; ++r) {
    if (r != c && currentKey(r) == sequence) {
      duplicate(r) = duplicate(c) = true;
      found = true;
    }
  }
  if (other != 0) {
    for (int r = 1; r <= kRowCount; ++r) {
      if (r != other && currentKey(r) == old) duplicate(r) = duplicate(other) = true;
    }
  }
  if (found) help_.doubleBeep();
}

// True when the screen ends.
bool CommandKeyScreen::leave() {
  bool changed = false;
  for (int r = 1; r <= kRowCount; ++r) changed |= currentKey(r) != rows_[r - 1].loaded.text();
  if (!changed) return true;
  promptArea();
  console_.gotoXY(kSaveQuestionColumn, kPromptLine);
  if (!help_.queryYesNo(kSaveQuestion)) {
    for (int r = 1; r <= kRowCount; ++r) entryOf(r).current = rows_[r - 1].loaded;
    return true;
  }
  int first = 0;
  for (int r = kRowCount; r >= 1; --r) {
    if (duplicate(r)) first = r;
  }
  if (first == 0) {
    s_.unchanged = false;
    return true;
  }
  help_.doubleBeep();
  help_.beep();
  current_ = first;
  top_ = std::clamp(current_ - kDuplicateContextLines, 1, kLastTop);
  drawList();
  drawCurrentRow(kCurrentRowAttribute);
  promptArea();
  console_.write(kDuplicateMessage);
  waitForKey();  // the key itself is the list's
  drawHelpLine();
  return false;
}

void CommandKeyScreen::run() {
  s_.captured_key = 0;
  pending_ = 0;
  for (int r = 1; r <= kRowCount; ++r) {
    rows_[r - 1].duplicate = false;
    rows_[r - 1].loaded = entryOf(r).current;
  }
  help_.screenHeader(kTitle);
  drawRule();
  top_ = 1;
  current_ = 1;
  help_.cursorOn();
  bool redraw = true;
  for (;;) {
    if (redraw) {
      drawHelpLine();
      drawList();
      redraw = false;
    }
    drawCurrentRow(kCurrentRowAttribute);
    const uint8_t key = upper(nextKeyByte());
    if (key == kExtended) {
      switch (nextKeyByte()) {
        case pc::scan::kUp:
          if (current_ > 1) moveBy(-1);
          break;
        case pc::scan::kDown:
          if (current_ < kRowCount) moveBy(1);
          break;
        case pc::scan::kPgUp:
          if (current_ > 1) moveBy(-kPageStep);
          break;
        case pc::scan::kPgDn:
          if (current_ < kRowCount) moveBy(kPageStep);
          break;
        default:
          break;
      }
    } else if (key == 'R') {
      restoreDefaults();
      redraw = true;
    } else if (key == kEnter) {
      capture();
      redraw = true;
    } else if (key == kEsc) {
      if (leave()) break;
    }
  }
  s_.kit.closeWindows(1);
}

}  // namespace

std::string keyName(std::string_view sequence) {
  std::string name;
  for (size_t i = 0; i < sequence.size(); ++i) {
    const auto b = static_cast<uint8_t>(sequence[i]);
    if (b != kExtended) {
      name += ordinaryName(b);
      continue;
    }
    // A sequence cut short after 00h names the missing code as 0.
    const uint8_t code = i + 1 < sequence.size() ? static_cast<uint8_t>(sequence[++i]) : 0;
    name += "<" + extendedName(code) + ">";
  }
  return name;
}

void editCommandKeys(SetupState& s) {
  CommandKeyScreen screen(s);
  screen.run();
}

void editorConfigurationScreen(SetupState& s) {
  editCommandKeys(s);
}

}  // namespace oxsetup
