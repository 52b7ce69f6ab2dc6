// The colour set editor, driven from OXSETUP's main menu.
#include "setup/device_screens/color_sets.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/core/keys.h"
#include "setup/screens/screen_session_test.h"

namespace oxsetup {
namespace {

using testing::ScreenSession;

constexpr uint8_t kUp = pc::scan::kUp, kDown = pc::scan::kDown, kLeft = pc::scan::kLeft,
                  kRight = pc::scan::kRight;

// From the main menu to an item's grid: the set, the group and the item by their letters.
void openItem(ScreenSession& s, char set, char group, char item) {
  s.h.type("c");
  s.h.type(std::string(1, set));
  s.h.type(std::string(1, group));
  s.h.type(std::string(1, item));
}
// From the grid back to the main menu: the grid ends with `last`, then Esc from the item,
// group and set menus.
void leaveItem(ScreenSession& s, const char* last = "\r") {
  s.h.type(last);
  s.h.type("\x1b\x1b\x1b");
}

constexpr const char* kSetMenu =
    "\n"
    "\n"
    "          ┌───────────────────────────────┐\n"
    "          │ Ornatex Configuration Utility │\n"
    "          │                               │\n"
    "        ┌──────────────────┐guration      │\n"
    "        │ Select Color Set │uration       │\n"
    "        │                  │tomize        │\n"
    "        │   Color          │              │\n"
    "        │   Black & White  │              │\n"
    "        │   Monochrome     │ory           │\n"
    "        │                  │              │\n"
    "        └──────────────────┘              │\n"
    "          │     Quit/Save                 │\n"
    "          │                               │\n"
    "          └───────────────────────────────┘\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "Ornatex holds three complete sets of configurable colors.  Which set is used\n"
    "depends on the initial screen mode specified.  If the screen mode is set to\n"
    "to default, Ornatex will decide at run-time which set to use.  The sets are\n"
    "for color, CGA users with one-color (composite) monitors, and monochrome users.\n"
    "Please select the color set to edit.\n";

// The Window Border item of the colour set: the grid beside sample 1.
constexpr const char* kWindowBorderGrid =
    "\n"
    " ┌──────────────────────────┐\n"
    "┌────────────────────────┐ ┌──────────────────────────────────────────────────┐\n"
    "│     Window Border      │ │                                                  │\n"
    "│ ▄  ▄  ▄  ▄  ▄  ▄  ▄  ▄ │ │    ┌──────────── Load Screen ─────────────┐      │\n"
    "│ ▄  ▄  ▄  ▄  ▄  ▄  ▄  ▄ │ │    │                                      │      │\n"
    "│ ▄  ▄  ▄  ▄  ▄  ▄  ▄  ▄ │ │    │  File name:  ROSE.ANS                │      │\n"
    "│ ▄  ▄  ▄  ▄  ▄  ▄  ▄  ▄ │ │    │                                      │      │\n"
    "│ ▄  ▄  ▄  ▄  ▄  ▄  ▄  ▄ │ │    │  Format:   Ansi   asCii   Ornatex    │      │\n"
    "│ ▄  ▄  ▄  ▄  ▄  ▄  ▄  ▄ │ │    │                                      │      │\n"
    "│ ▄  ▄  ▄  ▄  ▄  ▄  ▄  ▄ │ │    │    Load      Cancel      Directory   │      │\n"
    "│ ▄  ▄  ▄  ▄  ▄  ▄  ▄  ▄ │ │    │                                      │      │\n"
    "│ ▄  ▄  ▄  ▄  ▄  ▄  ▄  ▄ │ │    └──────────────────────────────────────┘      │\n"
    "│ ▄  ▄  ▄  ▄  ▄  ▄  ▄  ▄ │ │                                                  │\n"
    "│ ▄  ▄  ▄  ▄  ▄  ▄  ▄  ▄ │ │                                                  │\n"
    "│ ▄  ▄  ▄  ▄  ▄  ▄  ▄  ▄ │ │                                                  │\n"
    "│ ▄  ▄  ▄  ▄  ▄  ▄  ▄  ▄ │ │ F1 Help  ESC Cancel  ENTER Load  TAB Next field  │\n"
    "│ ▄  ▄  ▄  ▄  ▄  ▄  ▄  ▄ │ │ X:001 Y:0001  Text Ins  Pg 1  1 1░2▒3▓4█5▄6▀7■8≡ │\n"
    "│ ▄  ▄  ▄  ▄  ▄  ▄  ▄  ▄ │ └──────────────────────────────────────────────────┘\n"
    "│ ▄  ▄  ▄  ▄  ▄  ▄  ▄  ▄ │t │\n"
    "│▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄│  │\n"
    "└↑↓←→ Moves - ENTER Saves┘  │\n"
    " └──────────────────────────┘\n"
    "\n"
    "\n";

TEST(ColorSets, FirstViewsShowTheSetMenuThenTheGridBesideTheSample) {
  ScreenSession s;
  s.startAtMainMenu();
  s.h.type("c");
  EXPECT_EQ(s.h.screen(), kSetMenu);
  s.h.type("c");                            // Color
  EXPECT_EQ(s.rows(21, 25), "\n\n\n\n\n");  // the explanation is gone
  s.h.type("a");                            // Edit Screen
  s.h.type("a");                            // Window Border
  EXPECT_EQ(s.h.screen(), kWindowBorderGrid);

  // The grid: each background a column of three cells, foreground 0 to 15 down the rows; the
  // item's colour (4Fh, white on red) blinks in its middle cell.
  for (int f = 0; f < 16; ++f) {
    for (int b = 0; b < 8; ++b) {
      const auto a = static_cast<uint8_t>(b * 16 + f);
      const bool marked = f == 15 && b == 4;
      EXPECT_EQ(s.h.attrAt(2 + 3 * b, 5 + f), a);
      EXPECT_EQ(s.h.attrAt(3 + 3 * b, 5 + f), marked ? (a | 0x80) : a);
      EXPECT_EQ(s.h.charAt(3 + 3 * b, 5 + f), 0xDC);
    }
  }
  EXPECT_EQ(s.h.attrAt(24, 21), 0x70);
  EXPECT_EQ(s.h.attrAt(2, 22), 0x0F);  // the arrows of the help line are bright

  // The sample in the built-in colour set's colours: border 4Fh, window 4Eh, highlight 4Bh,
  // status line 0Eh with 0Bh keys; on the bottom line the cursor position 0Ch, mode 0Eh,
  // insert 0Ah, page 0Bh, function set 0Eh, its symbols 1Bh and digits 1Eh.
  const std::map<uint8_t, char> legend{{0x00, '.'}, {0x4F, 'B'}, {0x4E, 'n'}, {0x4B, 'h'},
                                       {0x0E, 's'}, {0x0B, 'k'}, {0x0C, 'c'}, {0x0A, 'i'},
                                       {0x1B, 'p'}, {0x1F, 'f'}, {0x1E, 'g'}, {0x07, ' '}};
  EXPECT_EQ(s.h.attrRow(5, legend).substr(28, 50),
            "....BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB      ");
  EXPECT_EQ(s.h.attrRow(7, legend).substr(28, 50),
            "....BnnnnnnnnnnnnnnhhhhhhhhnnnnnnnnnnnnnnnnB      ");
  EXPECT_EQ(s.h.attrRow(17, legend).substr(28, 50),
            "skkssssssskkkssssssssskkkkkssssssskkksssssssssssss");
  EXPECT_EQ(s.h.attrRow(18, legend).substr(28, 50),
            "cccccccccccccccssssciiicckkkkcsssgpgpgpgpgpgpgpgpp");
  leaveItem(s);
  s.h.type("q");  // nothing changed: no question
  EXPECT_EQ(s.h.exitCode(), 0);
  EXPECT_TRUE(s.fileUnchanged());
}

TEST(ColorSets, GridMovesWrapAndKeepOrDropTheBlinkBit) {
  struct Case {
    const char* name;
    char set, group, item;
    size_t field;  // the colour set's offset in the record
    size_t index;  // the item's byte in the set
    uint8_t before;
    std::vector<uint8_t> moves;
    const char* last;  // the key that ends the grid
    uint8_t after;
  };
  const size_t color = offsetof(ConfigRecord, color_set_color),
               bw = offsetof(ConfigRecord, color_set_bw),
               mono = offsetof(ConfigRecord, color_set_mono);
  const Case cases[] = {
      {"left from background 0 wraps to 7", 'c', 'a', 'a', color, 0, 0x0F, {kLeft}, "\r", 0x7F},
      {"right from background 7 wraps to 0", 'c', 'a', 'a', color, 0, 0x7F, {kRight}, "\r", 0x0F},
      {"up from foreground 0 wraps to 15", 'c', 'a', 'a', color, 0, 0x40, {kUp}, "\r", 0x4F},
      {"down from foreground 15 wraps to 0", 'c', 'a', 'a', color, 0, 0x4F, {kDown}, "\r", 0x40},
      {"up and down keep the blink bit",
       'b',
       'c',
       'e',
       bw,
       25,
       0x9E,
       {kUp, kUp, kDown},
       "\r",
       0x9D},
      {"left drops the blink bit", 'b', 'c', 'e', bw, 25, 0x9E, {kLeft}, "\r", 0x0E},
      {"right drops the blink bit", 'm', 'f', 'h', mono, 40, 0xF1, {kRight}, "\r", 0x01},
      {"Esc keeps the new value", 'm', 'e', 'c', mono, 31, 0x07, {kRight, kDown}, "\x1b", 0x18},
      {"the ruler is byte 32", 'c', 'a', 'r', color, 32, 0x4F, {kDown}, "\r", 0x40},
      {"directory name is byte 30", 'c', 'e', 'd', color, 30, 0x0C, {kLeft, kLeft}, "\r", 0x6C},
      {"arrows back to the start change nothing",
       'c',
       'b',
       'd',
       color,
       20,
       0x0E,
       {kLeft, kUp, kRight, kDown},
       "\r",
       0x0E},
      {"other keys are ignored", 'c', 'd', 'b', color, 27, 0x0F, {pc::scan::kPgDn}, "x\r", 0x0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mkeditor::EditorSettings settings;
    uint8_t* record = reinterpret_cast<uint8_t*>(&settings.record);
    record[c.field + c.index] = c.before;
    // The editor's own bytes at the end of every set.
    for (size_t set : {color, bw, mono}) {
      for (size_t i = kEditedColorSetBytes; i < kColorSetBytes; ++i) record[set + i] = 0xA0 + i;
    }
    ScreenSession s(settings);
    s.startAtMainMenu();
    openItem(s, c.set, c.group, c.item);
    for (uint8_t scan : c.moves) s.h.pressGrey(scan);
    leaveItem(s, c.last);
    s.h.type("q");
    if (c.after != c.before) {
      EXPECT_EQ(s.h.row(24).substr(0, 20), "Save changes? (Y/N) ");
      s.h.type("y");
    }
    EXPECT_EQ(s.h.exitCode(), 0);
    if (c.after == c.before) {
      EXPECT_TRUE(s.fileUnchanged());
    } else {
      EXPECT_EQ(s.changedBytes(), std::set<size_t>{s.recordPosition(c.field + c.index)});
      EXPECT_EQ(s.recordByte(c.field + c.index), c.after);
    }
  }
}

TEST(ColorSets, TheSampleFollowsEveryMoveOfTheGrid) {
  ScreenSession s;
  s.startAtMainMenu();
  openItem(s, 'c', 'a', 'a');  // Window Border, 4Fh: the dialog's frame at column 33, row 5
  EXPECT_EQ(s.h.attrAt(33, 5), 0x4F);
  s.h.pressGrey(kRight);
  EXPECT_EQ(s.h.attrAt(33, 5), 0x5F);
  EXPECT_EQ(s.h.attrAt(18, 20), 0xDF);  // the mark moved with it
  EXPECT_EQ(s.h.attrAt(15, 20), 0xCF - 0x80);
  s.h.pressGrey(kUp);
  EXPECT_EQ(s.h.attrAt(33, 5), 0x5E);
  EXPECT_EQ(s.h.attrAt(34, 6), 0x4E);  // the window's inside is another item
  leaveItem(s, "\x1b");
  // Opened again from the main menu, the item has its new colour.
  openItem(s, 'c', 'a', 'a');
  EXPECT_EQ(s.h.attrAt(33, 5), 0x5E);
}

TEST(ColorSets, TheRulerSampleShowsTheRulerAndTheAnimationStatusLine) {
  ScreenSession s;
  s.startAtMainMenu();
  openItem(s, 'c', 'a', 'r');
  EXPECT_EQ(s.text(28, 4, 52), "│····|····1····|····2····|····3····|····4····|····5│");
  EXPECT_EQ(s.text(28, 5, 3), "│─ ");
  EXPECT_EQ(s.text(28, 18, 52), "│ X:001 Y:0001  Draw Ins  Anim  1 1░2▒3▓4█5▄6▀7■8≡ │");
  // The ruler is item 32 (4Fh), the counters item 13 (0Bh), the mode item 7 (4Eh) and the
  // page item 12 (1Bh).
  EXPECT_EQ(s.h.attrAt(29, 4), 0x4F);
  EXPECT_EQ(s.h.attrAt(66, 15), 0x0B);
  EXPECT_EQ(s.h.attrAt(44, 18), 0x4E);
  EXPECT_EQ(s.h.attrAt(54, 18), 0x1B);
}

}  // namespace
}  // namespace oxsetup
