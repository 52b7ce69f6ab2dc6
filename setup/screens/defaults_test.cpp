// The default settings pages, driven from OXSETUP's main menu.
#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "platform/core/keys.h"
#include "setup/config_area/record.h"
#include "setup/screens/screen_session_test.h"

namespace oxsetup {
namespace {

using testing::ScreenSession;

// Typed keys, with the grey keys in braces: {D} Down, {U} Up, {L} Left, {R} Right, {N} PgDn,
// {P} PgUp, {I} Ins.
void keys(ScreenSession& s, std::string_view script) {
  // Walks the script one character at a time. A brace group uses three characters and each other
  // character is typed alone, so "a{D}b" types a, presses Down, then types b.
  for (size_t i = 0; i < script.size(); ++i) {
    // The bounds check comes first, so a "{" without a closing brace two places on, or one too
    // near the end, is typed as a plain key instead of reading past the script.
    if (script[i] == '{' && i + 2 < script.size() && script[i + 2] == '}') {
      const char name = script[i + 1];
      // Any letter other than the six named falls through to Ins, so "{X}" presses Ins rather than
      // being refused.
      const uint8_t scan = name == 'D'   ? pc::scan::kDown
                           : name == 'U' ? pc::scan::kUp
                           : name == 'L' ? pc::scan::kLeft
                           : name == 'R' ? pc::scan::kRight
                           : name == 'N' ? pc::scan::kPgDn
                           : name == 'P' ? pc::scan::kPgUp
                                         : pc::scan::kIns;
      s.h.pressGrey(scan);
      // Together with the loop's ++i, this skips the letter and the closing brace.
      i += 2;
    } else {
      // One character per call, so control keys such as "\r", "\b" and "\x1b" arrive singly, like
      // any letter.
      s.h.type(script.substr(i, 1));
    }
  }
}

// Joins n copies of keys; n of zero or less gives an empty string, and repeat("{D}", 3) gives
// "{D}{D}{D}".
std::string repeat(std::string_view keys, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += keys;
  return out;
}

// Leaves the screen and the program, saving when asked.
void leaveAndSave(ScreenSession& s) {
  // Esc leaves the defaults pages for the main menu, where q quits.
  s.h.type("\x1b");
  s.h.type("q");
  // The answer is typed only when row 24 begins with the save prompt; after no change no prompt
  // appears, and a stray y would go to whatever screen comes next.
  if (s.h.row(24).rfind("Save changes? (Y/N) ", 0) == 0) s.h.type("y");
}

// Settings in which no worksheet size limits the page layers.
mkeditor::EditorSettings oneLayer() {
  mkeditor::EditorSettings settings;
  // With one layer, the worksheet sizes the field cases choose, such as 80 x 100 or 160 x 50,
  // never bring up the page layers note that stops the keys.
  settings.record.page_layers = 1;
  return settings;
}

// The whole expected screen of page 1 on entry, frame included. The ">" marker starts on the first
// item, and values start at column 55, where the tests read them.
constexpr const char* kPage1 =
    "┌──────────────────────────────────────────────────────────────────────────────┐\n"
    "│                   Default Ornatex Parameters (page 1 of 3)                   │\n"
    "│──────────────────────────────────────────────────────────────────────────────│\n"
    "│                                                                              │\n"
    "│ Ornatex General Default Settings:                                            │\n"
    "│                                                                              │\n"
    "│ > Worksheet Width (columns):                        80                       │\n"
    "│   Worksheet Depth (rows):                           25                       │\n"
    "│   Video Screen Mode to Use (columns x rows):        80 x 25                  │\n"
    "│                                                                              │\n"
    "│   Initial Edit Screen Colors:                       White on Black           │\n"
    "│   Default Background Color:                         Black                    │\n"
    "│                                                                              │\n"
    "│   Default Save Screen Format:                       Ansi                     │\n"
    "│   Default Load Screen Format:                       Ansi                     │\n"
    "│   Create Backup files?                              YES                      │\n"
    "│   Save filename pick list on exit to Dos?           YES                      │\n"
    "│   Ask to save changes before exiting?               FOR ALL PAGES            │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                     Press [SPACE] to select wanted value                     │\n"
    "│──────────────────────────────────────────────────────────────────────────────│\n"
    "│         ↑↓ Scroll - PgDn Next Page - Restore defaults - [ESC] Save           │\n"
    "└──────────────────────────────────────────────────────────────────────────────┘\n";

// Only rows 5 to 16 of page 2. The frame and key line are left out of this check, and the page
// number is checked on its own.
constexpr const char* kPage2 =
    "│ Ornatex General Default Settings (cont):                                     │\n"
    "│                                                                              │\n"
    "│ > Use Alt-Key Help Window?                          YES                      │\n"
    "│   Blank Screen After How Many Minutes?              10                       │\n"
    "│                                                                              │\n"
    "│   Maintain file directory listing wildcards?        NO                       │\n"
    "│                                                                              │\n"
    "│   Default Path For Filename Directory Listing:                               │\n"
    "│        <disabled - wildcards must on>                                        │\n"
    "│                                                                              │\n"
    "│   Disk Swap File Pathname (if insufficent EMS):                              │\n"
    "│        <disabled>                                                            │\n";

// Rows 4 to 22 of page 3. Its bottom help line asks for an extension because the extension field
// opens at once when the page is shown.
constexpr const char* kPage3 =
    "│                                                                              │\n"
    "│   Default Filename Extensions:                                               │\n"
    "│   > Ansi    .ANS           Assembler .ASM          Com File       .COM       │\n"
    "│     Ascii   .ASC           Pascal    .PAS          Object Code    .OBJ       │\n"
    "│     Avatar  .AVT           C         .H            Ornatex Format .OX        │\n"
    "│     PCBoard .PCB           Binary    .BIN          Library Format .OXL       │\n"
    "│     Wildcat .BBS           BSave     .BSV          Backup Files   .BAK       │\n"
    "│                                                                              │\n"
    "│   Default Asm, Pascal, C save mode:                            NORMAL        │\n"
    "│   Filter out Solid Spaces on text (non-binary) files?          YES           │\n"
    "│   Force CR/LF on end of lines of Ascii that are screen width?  YES           │\n"
    "│   Output any blank lines on bottom of full-screen save?        YES           │\n"
    "│                                                                              │\n"
    "│   Reset colors to white on end of Ansi files?                  YES           │\n"
    "│   Default Ansi video preparation:                              CLEAR SCREEN  │\n"
    "│   Default Ansi slow down factor:                               0             │\n"
    "│   Maximum Ansi line length:                                    NONE          │\n"
    "│                                                                              │\n"
    "│                  Enter three letter extension for filespec                   │\n";

TEST(Defaults, FirstViewsOfTheThreePages) {
  ScreenSession s;
  s.startAtMainMenu();
  // "d" on the main menu opens the defaults pages at page 1.
  s.h.type("d");
  EXPECT_EQ(s.h.screen(), kPage1);
  // Maps attribute bytes to letters so that a row's colours compare as a string: light grey 0x07
  // as '.', bright white 0x0F as 'B'.
  const std::map<uint8_t, char> legend{{0x07, '.'}, {0x0F, 'B'}};
  // Heading and values bright, labels and help light grey; the key line marks its keys.
  EXPECT_EQ(s.h.attrRow(5, legend).substr(2, 36), std::string(33, 'B') + "...");
  // Starting after the frame and a space, the 52 label and padding cells are grey, then the value
  // field at column 55 is four bright cells.
  EXPECT_EQ(s.h.attrRow(7, legend).substr(2, 56), std::string(52, '.') + "BBBB");
  EXPECT_EQ(s.h.attrRow(22, legend).substr(20, 40), std::string(40, '.'));
  // On the key line, only "↑↓", "PgDn", the R of Restore and, further on, the other keys are
  // bright. This slice covers the first three: BB, ten grey, BBBB, thirteen grey, B.
  EXPECT_EQ(s.h.attrRow(24, legend).substr(10, 30), "BB..........BBBB.............B");
  // Choice items show no text cursor; it appears only when a typed field is open, as on page 3.
  EXPECT_FALSE(s.h.cursorVisible());
  keys(s, "{N}");
  EXPECT_EQ(s.rows(5, 16), kPage2);
  // Column 54 of row 2 is the N in "page N of 3".
  EXPECT_EQ(s.text(54, 2, 1), "2");
  keys(s, "{N}");
  EXPECT_EQ(s.rows(4, 22), kPage3);
  EXPECT_EQ(s.text(54, 2, 1), "3");
  EXPECT_TRUE(s.h.cursorVisible());   // the extension field is open
  EXPECT_EQ(s.h.cursorColumn(), 19);  // after ".ANS" less its dot
  EXPECT_EQ(s.h.cursorRow(), 6);
  // PgDn on the last page wraps to page 1, drawn exactly as on entry.
  keys(s, "{N}");  // round to page 1
  EXPECT_EQ(s.h.screen(), kPage1);
  s.h.type("\x1b");
  s.h.type("q");  // nothing changed: no question
  // An exit code of 0 and an untouched file show that paging alone saves nothing.
  EXPECT_EQ(s.h.exitCode(), 0);
  EXPECT_TRUE(s.fileUnchanged());
}

// One row of the field-case tables: how to set up the loaded record, what to type, and how the
// expected saved record differs from the loaded one.
struct FieldCase {
  const char* name;
  std::function<void(ConfigRecord&)> before;  // the loaded record
  std::string keys;                           // typed on the screen, before Esc
  std::function<void(ConfigRecord&)> after;   // the saved record, from the loaded one
  // Passed to the machine config. The video mode cases pass 25 to model a display with no taller
  // mode.
  uint8_t tall_rows = 50;                     // the display's rows in its tallest mode
};

// What "R" sets: the factory values of the three pages, except that the blank lines flag and
// the backup files' extension keep theirs.
void restored(ConfigRecord& r) {
  // The factory record supplies only the extensions. Every other field R touches is set here to a
  // literal value.
  const ConfigRecord factory = builtInRecord();
  r.sheet_width = 80, r.sheet_rows = 25, r.use_screen_rows = 0;
  r.initial_foreground = 15, r.initial_background = 0, r.default_background = 0;
  r.keep_wildcards = 0, r.load_format = 'A', r.save_format = 'A';
  r.create_backups = 0, r.save_pick_list = 1, r.ask_save_changes = 0, r.alt_key_help = 1;
  r.blank_minutes = 10;
  // Only the lengths are zeroed, so any path characters stored after them stay as loaded in the
  // expected record.
  r.swap_path.length = 0, r.listing_path.length = 0;
  r.source_save_mode = 'N', r.filter_solid_spaces = 1, r.force_crlf = 0;
  r.reset_colors_at_end = 0, r.ansi_preparation = 'C', r.ansi_slow_down = 0;
  r.ansi_line_length = 255;
  // Only the first 14 extensions are copied. Index 14, the backup files' extension (item 15 on
  // page 3), keeps its loaded value.
  for (size_t i = 0; i < 14; ++i) r.extensions[i] = factory.extensions[i];
}

// A record far from the factory values in every field "R" touches or must not touch.
void everythingChanged(ConfigRecord& r) {
  // Each value differs from what restored sets, so every assignment R makes shows up in the byte
  // comparison.
  r.sheet_width = 160, r.sheet_rows = 50, r.use_screen_rows = 1;
  r.initial_foreground = 0x81, r.initial_background = 6, r.default_background = 3;
  r.keep_wildcards = 1, r.load_format = 'T', r.save_format = 'O';
  r.create_backups = 1, r.save_pick_list = 0, r.ask_save_changes = 2, r.alt_key_help = 0;
  r.blank_minutes = 0x7FFF;
  r.swap_path.set("D:\\SWAP"), r.listing_path.set("C:\\ART\\*.ANS");
  r.source_save_mode = 'C', r.filter_solid_spaces = 0, r.force_crlf = 1;
  r.reset_colors_at_end = 1, r.ansi_preparation = 'N', r.ansi_slow_down = 9;
  // omit_blank_lines is set here but not in restored, so the R cases also prove that R leaves this
  // flag alone.
  r.ansi_line_length = 0x7FFF, r.omit_blank_lines = 1;
  // Every extension becomes ".ZZZ", index 14 included, so after R the backup extension must still
  // read ".ZZZ".
  for (auto& ext : r.extensions) ext.set(".ZZZ");
}

// Each case opens the screen on a stand-in executable holding `before`, types its keys, leaves
// with Esc and saves; the saved record must be `after` to the byte, and nothing outside the
// record may change.
void runFieldCases(std::span<const FieldCase> cases) {
  for (const FieldCase& c : cases) {
    // Names the case in the message of any expectation that fails below.
    SCOPED_TRACE(c.name);
    mkeditor::EditorSettings settings = oneLayer();
    c.before(settings.record);
    // Cases that do not set tall_rows get the FieldCase default of 50 rows.
    ScreenSession s(settings, pc::MachineConfig{.tall_rows = c.tall_rows});
    s.startAtMainMenu();
    s.h.type("d");
    keys(s, c.keys);
    leaveAndSave(s);
    EXPECT_EQ(s.h.exitCode(), 0);
    // The expected record starts as a copy of the loaded one, so after has to change only the
    // fields the keys should touch.
    ConfigRecord expected = settings.record;
    c.after(expected);
    // Cuts the saved record out of the written executable at its layout offset, the same span
    // recordBytes produces.
    const auto saved = std::string(s.file()).substr(s.image.layout.record, kConfigRecordBytes);
    const auto want = recordBytes(expected);
    EXPECT_EQ(saved, std::string(want.begin(), want.end()));
    // Every changed byte of the file must lie inside the record's span, so saving may not disturb
    // the rest of the executable.
    for (size_t at : s.changedBytes()) {
      EXPECT_GE(at, s.image.layout.record);
      EXPECT_LT(at, s.image.layout.record + kConfigRecordBytes);
    }
  }
}

TEST(Defaults, FirstPageFieldChangesAreSavedByteExact) {
  const auto none = [](ConfigRecord&) {};
  const std::string page2 = "{N}", page3 = "{N}{N}";
  // item3(n) reaches page 3 and moves down n - 1 times to its nth item. The 15 extensions come
  // first, so item 16 is the save mode, 19 the blank lines flag, 21 the preparation, 22 the slow
  // down and 23 the line length.
  auto item3 = [&](int n) { return page3 + repeat("{D}", n - 1); };
  // Page 1 items count from width with no Down: depth needs one Down, video mode two, colours
  // three, background four, save format five, load format six, backups seven, pick list eight and
  // ask to save nine. Width and depth keep 8000 cells: 80 x 100 becomes 160 x 50, and back.
  const FieldCase cases[] = {
      // Worksheet width and depth go together.
      {"width 80 to 160 halves a depth of 100", [](ConfigRecord& r) { r.sheet_rows = 100; }, " ",
       [](ConfigRecord& r) { r.sheet_width = 160, r.sheet_rows = 50; }},
      {"width 160 back to 80", [](ConfigRecord& r) { r.sheet_width = 160; }, " ",
       [](ConfigRecord& r) { r.sheet_width = 80; }},
      {"depth 50 to 100 narrows a width of 160",
       [](ConfigRecord& r) { r.sheet_width = 160, r.sheet_rows = 50; }, "{D} ",
       [](ConfigRecord& r) { r.sheet_width = 80, r.sheet_rows = 100; }},
      {"depth cycles 25, 43, 50, 100, 23", none, "{D}    ",
       [](ConfigRecord& r) { r.sheet_rows = 23; }},
      {"an odd depth becomes 23", [](ConfigRecord& r) { r.sheet_rows = 37; }, "{D} ",
       [](ConfigRecord& r) { r.sheet_rows = 23; }},
      {"the screen's rows hold the depth up", [](ConfigRecord& r) { r.use_screen_rows = 1; },
       "{D} ", [](ConfigRecord& r) { r.sheet_rows = 50; }},
      // The video mode follows the display.
      {"a 25-row display keeps 80 x 25", none, "{D}{D} ", none, 25},
      {"a 50-row display uses its rows and raises the depth", none, "{D}{D} ",
       [](ConfigRecord& r) { r.use_screen_rows = 1, r.sheet_rows = 50; }},
      {"a second Space goes back to 80 x 25", none, "{D}{D}  ",
       [](ConfigRecord& r) { r.sheet_rows = 50; }},
      // Colours through the grid.
      {"initial colours", none, "{D}{D}{D} {R}{D}\r",
       [](ConfigRecord& r) { r.initial_foreground = 0, r.initial_background = 1; }},
      {"a blinking foreground keeps blinking on Up",
       [](ConfigRecord& r) { r.initial_foreground = 0x8E, r.initial_background = 1; },
       "{D}{D}{D} {U}\r", [](ConfigRecord& r) { r.initial_foreground = 0x8D; }},
      {"and stops blinking on Left",
       [](ConfigRecord& r) { r.initial_foreground = 0x8E, r.initial_background = 1; },
       "{D}{D}{D} {L}\x1b",
       [](ConfigRecord& r) { r.initial_foreground = 0x0E, r.initial_background = 0; }},
      {"default background wraps from black to grey", none, "{D}{D}{D}{D} {L}\r",
       [](ConfigRecord& r) { r.default_background = 7; }},
      // Cycling choices.
      {"save format A to I", none, "{D}{D}{D}{D}{D} ",
       [](ConfigRecord& r) { r.save_format = 'I'; }},
      {"a format not offered becomes A", [](ConfigRecord& r) { r.load_format = 'V'; },
       "{D}{D}{D}{D}{D}{D} ", [](ConfigRecord& r) { r.load_format = 'A'; }},
      {"the last format wraps to the first", [](ConfigRecord& r) { r.save_format = 'J'; },
       "{D}{D}{D}{D}{D} ", [](ConfigRecord& r) { r.save_format = 'A'; }},
      {"ask to save wraps from 2 to 0", none, repeat("{D}", 9).append(" "),
       [](ConfigRecord& r) { r.ask_save_changes = 0; }},
      {"save mode N to A and preparation C to H", none, (item3(16) + " " + repeat("{D}", 5) + " "),
       [](ConfigRecord& r) { r.source_save_mode = 'A', r.ansi_preparation = 'H'; }},
      // Y and N.
      {"backups off, pick list on", [](ConfigRecord& r) { r.save_pick_list = 0; },
       "{D}{D}{D}{D}{D}{D}{D}n{D}Y",
       [](ConfigRecord& r) { r.create_backups = 0, r.save_pick_list = 1; }},
      {"blank lines: Y stores 0, N stores 1", none, (item3(19) + "n"),
       [](ConfigRecord& r) { r.omit_blank_lines = 1; }},
      {"Y on a choice item does nothing", none, "{D}{D}{D}{D}{D}y", none},
  };
  // Each case runs in a fresh session on its own executable, so no case sees another's changes.
  runFieldCases(cases);
}

TEST(Defaults, NumberTextAndRestoreChangesAreSavedByteExact) {
  // Worked numbers in the table below. Typing 2, 5, 6 keeps 25, because 256 would pass the maximum
  // of 255. A typed 0 minutes stores 0x7FFF, shown as NEVER. For the slow down factor, 2, 5,
  // BackSp leaves 2, and a following 9 makes 29.
  const auto none = [](ConfigRecord&) {};
  // page2 and page3 are the PgDn presses that reach those pages from page 1's first item.
  const std::string page2 = "{N}", page3 = "{N}{N}";
  auto item3 = [&](int n) { return page3 + repeat("{D}", n - 1); };
  // In the text fields, letters are stored in upper case and characters outside the allowed set
  // are dropped: "a b+c=d;" keeps ABCD. An extension keeps three letters and no path characters,
  // so "b.a:kup" stores ".BAK". An r restores the factory values only as a path field's first key;
  // after that, r is a letter.
  const FieldCase cases[] = {
      // Numbers.
      {"0 minutes is never", none, (page2 + "{D}0{D}"),
       [](ConfigRecord& r) { r.blank_minutes = 0x7FFF; }},
      {"digits past the maximum are ignored", none, (page2 + "{D}256{D}"),
       [](ConfigRecord& r) { r.blank_minutes = 25; }},
      {"the first key resets the field even when not a digit",
       [](ConfigRecord& r) { r.ansi_slow_down = 7; }, (item3(22) + "x{D}"),
       [](ConfigRecord& r) { r.ansi_slow_down = 0; }},
      {"BackSp drops the last digit from the value", none, (item3(22) + "25\b{D}"),
       [](ConfigRecord& r) { r.ansi_slow_down = 2; }},
      {"BackSp then a digit", none, (item3(22) + "25\b9\x1b"),
       [](ConfigRecord& r) { r.ansi_slow_down = 29; }},
      {"U is unlimited", [](ConfigRecord& r) { r.ansi_line_length = 80; }, (item3(23) + "u{U}"),
       [](ConfigRecord& r) { r.ansi_line_length = 0x7FFF; }},
      {"digits after U", none, (item3(23) + "U64{U}"),
       [](ConfigRecord& r) { r.ansi_line_length = 64; }},
      {"U is no key of the slow down factor", none, (item3(22) + "U{D}"),
       [](ConfigRecord& r) { r.ansi_slow_down = 0; }},
      {"a line length under 32 cannot be left until mended",
       [](ConfigRecord& r) { r.ansi_line_length = 20; },
       (item3(23) + "{U}{I}\x1b"
                    "40{U}"),
       [](ConfigRecord& r) { r.ansi_line_length = 40; }},
      // Texts.
      {"a listing path ending in a backslash gets a mask",
       [](ConfigRecord& r) { r.keep_wildcards = 1; }, (page2 + "{D}{D}{D}c:\\art\\{D}"),
       [](ConfigRecord& r) { r.listing_path.set("C:\\ART\\*.*"); }},
      {"no listing path while wildcards are not kept", none, (page2 + "{D}{D}{D}abc {D}"), none},
      {"wildcards kept, then the path typed", none, (page2 + "{D}{D}y{D}a:{D}"),
       [](ConfigRecord& r) { r.keep_wildcards = 1, r.listing_path.set("A:"); }},
      {"swap path loses its trailing backslashes", none,
       (page2 + repeat("{D}", 4) + "d:\\tmp\\\\{U}"),
       [](ConfigRecord& r) { r.swap_path.set("D:\\TMP"); }},
      {"a drive's root keeps its backslash", none, (page2 + repeat("{D}", 4) + "d:\\{U}"),
       [](ConfigRecord& r) { r.swap_path.set("D:\\"); }},
      {"characters outside the set are ignored", none, (page2 + repeat("{D}", 4) + "a b+c=d;{U}"),
       [](ConfigRecord& r) { r.swap_path.set("ABCD"); }},
      {"r after the first key is a letter", none, (page2 + repeat("{D}", 4) + "dr{U}"),
       [](ConfigRecord& r) { r.swap_path.set("DR"); }},
      {"an extension typed in", none, (page3 + "txt{D}"),
       [](ConfigRecord& r) { r.extensions[0].set(".TXT"); }},
      {"an emptied extension stores a dot", none, (page3 + "{D}{D}{D}{D}{D}{D}{D}\b{U}"),
       [](ConfigRecord& r) { r.extensions[7].set("."); }},
      {"an extension takes three characters and no path ones", none, (item3(15) + "b.a:kup{U}"),
       [](ConfigRecord& r) { r.extensions[14].set(".BAK"); }},
      // Factory values.
      {"R restores the factory values of all pages", everythingChanged, "r", restored},
      {"R works from every page", everythingChanged,
       page3 + "{D}{D}{D}{D}{D}{D}{D}{D}{D}{D}{D}{D}{D}{D}{D}{D}R", restored},
      {"r as a path field's first key restores", everythingChanged, page2 + "{D}{D}{D}r", restored},
      {"r in a number field restores", everythingChanged, page2 + "{D}12r", restored},
  };
  runFieldCases(cases);
}

TEST(Defaults, NumberFieldsShowWhatIsTypedAndTheirWordsAfterARedraw) {
  ScreenSession s(oneLayer());
  s.startAtMainMenu();
  s.h.type("d");
  // PgDn then Down lands on page 2's minutes field, at row 8 from column 55.
  keys(s, "{N}{D}");
  s.h.type("2");
  // The open field shows just the digits typed, left-aligned and padded to ten cells.
  EXPECT_EQ(s.text(55, 8, 10), "2         ");
  s.h.type("56");  // the 6 would pass 255
  EXPECT_EQ(s.text(55, 8, 10), "25        ");
  EXPECT_TRUE(s.h.cursorVisible());
  s.h.type("\b");
  EXPECT_EQ(s.text(55, 8, 10), "2         ");
  s.h.type("\b");  // with no digit left the field shows 0 again
  EXPECT_EQ(s.text(55, 8, 10), "0         ");
  // Leaving the page and coming back redraws the field from the stored value, and a stored 0
  // minutes reads NEVER.
  keys(s, "{N}{P}");  // 0 minutes became never
  EXPECT_EQ(s.text(55, 8, 10), "NEVER     ");

  // From page 2, one PgDn and 22 Downs land on page 3's line length, item 23, at row 20.
  keys(s, "{N}" + repeat("{D}", 22));
  s.h.type("u");
  // While the field is open, U shows the word Unlimited.
  EXPECT_EQ(s.text(66, 20, 10), "Unlimited ");
  // Three PgDn go round to page 3 again, and the redraw shows the stored unlimited value as NONE.
  keys(s, "{N}{N}{N}");
  EXPECT_EQ(s.text(66, 20, 10), "NONE      ");
  // None of these keys beeped, so the dropped 6 was refused silently.
  EXPECT_EQ(s.h.tones().size(), 0u);
}

TEST(Defaults, LeavingALineLengthUnder32BeepsAndKeepsTheFieldOpen) {
  mkeditor::EditorSettings settings = oneLayer();
  settings.record.ansi_line_length = 20;
  ScreenSession s(settings);
  s.startAtMainMenu();
  s.h.type("d");
  // The line length loaded as 20 shows unchanged until a key is pressed in the field.
  keys(s, "{N}{N}" + repeat("{D}", 22));
  EXPECT_EQ(s.text(66, 20, 10), "20        ");
  // Down tries to leave the field. A value under 32 refuses the move with one beep.
  keys(s, "{D}");
  EXPECT_EQ(s.h.tones().size(), 1u);
  EXPECT_EQ(s.text(66, 20, 10), "0         ");  // the refused key still reset the field
  // The ">" marker is still on row 20, so the cursor did not move to another item.
  EXPECT_EQ(s.text(3, 20, 1), ">");
  s.h.type("\x1b");
  // Esc is refused the same way, and the second beep is also 440 Hz.
  EXPECT_EQ(s.h.tones().size(), 2u);
  EXPECT_EQ(s.h.tones().back().hz, 440u);
  EXPECT_EQ(s.text(3, 20, 1), ">");
  // 33 is typed into the field that the refused key reset, and it passes the lower limit, so this
  // Esc leaves the pages; q and y then quit and save.
  s.h.type("33\x1b");
  s.h.type("qy");
  EXPECT_EQ(s.h.exitCode(), 0);
  // The saved byte at the field's offset is 33, so none of the 20 survives the refused keys.
  EXPECT_EQ(s.recordByte(offsetof(ConfigRecord, ansi_line_length)), 33);
}

TEST(Defaults, TheVideoModeShowsTheDisplaysRows) {
  ScreenSession s(oneLayer());
  s.startAtMainMenu();
  s.h.type("d");
  // Two Downs reach the video mode, and Space switches it to the taller mode of this session's
  // display.
  keys(s, "{D}{D} ");
  EXPECT_EQ(s.text(55, 9, 8), "80 x 50 ");
  // The depth follows the screen's rows up to 50.
  EXPECT_EQ(s.text(55, 8, 3), "50 ");
  // A second Space returns the mode to 80 x 25. The depth is not checked again here.
  keys(s, " ");
  EXPECT_EQ(s.text(55, 9, 8), "80 x 25 ");
}

TEST(Defaults, ATooLargeWorksheetForThePageLayersIsNotedWithThreeBeeps) {
  // Full default settings rather than oneLayer, so the worksheet size limits the page layers here.
  mkeditor::EditorSettings settings;
  settings.record.sheet_rows = 100;  // 80 x 100 cells leave room for 2 of the 8 layers
  ScreenSession s(settings);
  s.startAtMainMenu();
  s.h.type("d");
  // The note appears only on leaving with Esc, announced by three tones.
  s.h.type("\x1b");
  EXPECT_EQ(s.h.tones().size(), 3u);
  for (const auto& tone : s.h.tones()) EXPECT_EQ(tone.hz, 440u);
  EXPECT_EQ(s.rows(22, 22),
            "│   NOTE: THIS CONFIGURATION WILL PERMIT ONLY 2 PAGE LAYERS.  PRESS [ENTER]    "
            "│\n");
  // The note's text, from column 5 of row 22, is drawn bright white.
  EXPECT_EQ(s.h.attrAt(5, 22), 0x0F);
  // Neither a letter nor Down dismisses the note.
  s.h.type("x");
  keys(s, "{D}");
  EXPECT_EQ(s.text(5, 22, 4), "NOTE");  // only Enter goes on
  s.h.type("\r");
  // Enter alone goes on, back to the main menu, recognised by its title on row 6.
  EXPECT_EQ(s.text(17, 6, 20), "Editor Configuration");  // back at the main menu
  s.h.type("q");                                         // the note changed nothing
  EXPECT_EQ(s.h.exitCode(), 0);
  EXPECT_TRUE(s.fileUnchanged());
}

TEST(Defaults, SavedChangesAreShownWhenTheProgramStartsAgain) {
  ScreenSession first(oneLayer());
  first.startAtMainMenu();
  first.h.type("d");
  // Space on width changes 80 to 160. Four Downs reach the default background, where Space opens
  // the grid, Right moves to blue and Enter keeps it.
  keys(first, " {D}{D}{D}{D} {R}\r");  // width 160, default background blue
  first.h.type("\x1b");
  // From the main menu these keys reach the colour set's Window Border, which the second session
  // visits the same way.
  first.h.type("c");
  first.h.type("c");
  first.h.type("a");
  first.h.type("a");  // Window Border of the colour set
  // Down changes that colour, from 4Fh to 40h according to the check at the end. Enter keeps it,
  // and three Escs climb back to the main menu.
  keys(first, "{D}\r\x1b\x1b\x1b");
  // The save prompt appears because both screens changed something, and y saves before the program
  // quits.
  first.h.type("qy");
  ASSERT_EQ(first.h.exitCode(), 0);

  ScreenSession again(oneLayer());
  // The second session starts from the first one's saved executable, so everything it shows comes
  // from that file.
  again.h.writeFile(ScreenSession::kExe, first.file());
  again.startAtMainMenu();
  again.h.type("d");
  // The width and background read back at the columns and rows of page 1 where they were set.
  EXPECT_EQ(again.text(55, 7, 4), "160 ");
  EXPECT_EQ(again.text(55, 12, 5), "Blue ");
  again.h.type("\x1b");
  again.h.type("c");
  again.h.type("c");
  again.h.type("a");
  again.h.type("a");
  EXPECT_EQ(again.h.attrAt(33, 5), 0x40);  // 4Fh moved down from white wraps to black
}

}  // namespace
}  // namespace oxsetup
