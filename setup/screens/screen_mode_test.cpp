// Screen Mode through the main menu: the choices, the snow question and its test writes, and
// the record as saved.
#include <gtest/gtest.h>

#include "platform/core/keys.h"
#include "setup/screens/setup_run_for_tests.h"

namespace oxsetup::testing {
namespace {

// The Screen Mode window drawn over the main menu, given as screen rows from row 1; the letters at
// the left of each row are the main menu's entries still showing beside the new window.
constexpr const char* kModeScreen =
    "\n"
    "\n"
    "          ┌───────────────────────────────┐\n"
    "          │ Ornatex Configuration Utility │\n"
    "          │                               │\n"
    "          │     Ed┌───────────────────────────────┐\n"
    "          │     mO│ Set Initial Screen Mode       │\n"
    "          │     Ke│                               │\n"
    "          │     Sc│ Current setting: Default Mode │\n"
    "          │     Co│                               │\n"
    "          │     Fi│   Default                     │\n"
    "          │     Me│   Black & White or LCD        │\n"
    "          │     De│   Color                       │\n"
    "          │     Qu│   EGA/VGA                     │\n"
    "          │       │   Monochrome                  │\n"
    "          └───────│                               │\n"
    "                  └───────────────────────────────┘\n"
    "\n"
    "Ornatex allows users of monochrome or CGA with one-color monitors to see\n"
    "prompts and displays better with alternate color sets.  In order for Ornatex\n"
    "to know which color set to use, you must specify a selection above.\n"
    "\n"
    "The Default mode makes Ornatex decide at run-time which display mode to use.\n"
    "This is the normal setting unless you believe Ornatex is incorrectly\n"
    "detecting your hardware.\n";

constexpr const char* kSnowQuestion = "Are you seeing hashing or snow on your monitor? (Y/N)";
// The 1-based screen row the snow question appears on.
constexpr int kSnowRow = 9;

TEST(ScreenMode, MenuShowsTheCurrentSettingOverTheExplanation) {
  SetupRun run;
  run.startAtMenu();
  run.h.type("s");
  EXPECT_EQ(run.h.screen(), kModeScreen);
  // The bar starts on Default; shortcut letters are bright.
  const std::map<uint8_t, char> legend{{0x07, '.'}, {0x0F, 'B'}, {0x70, 'H'}, {0x78, 'h'}};
  // String position 18 is the window's left frame. The bar covers 31 cells from position 19, and
  // its shortcut cell 'D' at position 22 is 78h rather than 70h. On the Color line, which has no
  // bar, only the shortcut 'C' is bright 0Fh.
  EXPECT_EQ(run.h.attrRow(11, legend).substr(18, 34), ".HHHh" + std::string(27, 'H') + "..");
  EXPECT_EQ(run.h.attrRow(13, legend).substr(18, 34), "....B.............................");
  // Esc closes the window: its title is gone from the screen, and row 19, which held the first
  // line of the explanation, no longer shows it.
  run.h.type("\x1b");
  EXPECT_EQ(run.h.screen().find("Set Initial"), std::string::npos);
  EXPECT_EQ(run.h.row(19).find("Ornatex allows"), std::string::npos);
}

// The label depends on both fields: with use_screen_rows set, modes 3 and 7 both read EGA/VGA, and
// the modes 5 and 0 show as Default Mode, the same label as FFh.
TEST(ScreenMode, CurrentSettingNamesTheStoredMode) {
  struct Case {
    uint16_t mode;
    uint8_t use_screen_rows;
    const char* shown;
  };
  const Case cases[] = {
      {0xFF, 0, "Default Mode"}, {2, 0, "Black & White"}, {3, 0, "Color"},
      {7, 0, "Monochrome"},      {3, 1, "EGA/VGA"},       {7, 1, "EGA/VGA"},
      {5, 0, "Default Mode"},    {0, 0, "Default Mode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    mkeditor::EditorSettings settings;
    settings.record.screen_mode = c.mode;
    settings.record.use_screen_rows = c.use_screen_rows;
    SetupRun run(settings);
    run.startAtMenu();
    run.h.type("s");
    std::string line = run.h.row(9);
    // The space after the name keeps a shorter label from matching the start of a longer one.
    EXPECT_NE(line.find(std::string("│ Current setting: ") + c.shown + " "), std::string::npos)
        << line;
    run.h.type("\x1b");
    EXPECT_FALSE(run.quitSaving());  // naming an unknown mode the default is no change
  }
}

// The first key after "s" picks an entry and any further keys answer the snow question. Default,
// Black & White and Color ask the question, clear use_screen_rows and store the answer. EGA/VGA
// stores mode 3 with rows 1, Monochrome stores mode 7 with rows 0, and neither touches snow_check.
// An Esc at either step saves nothing.
TEST(ScreenMode, ChoicesSetModeRowsAndSnowCheck) {
  struct Case {
    const char* name;
    uint16_t mode;
    uint8_t use_screen_rows, snow_check;
    const char* keys;  // after "s" at the main menu
    bool asked_snow;
    bool changed;
    uint16_t saved_mode;
    uint8_t saved_rows, saved_snow;
  };
  const Case cases[] = {
      {"Default, snow yes", 3, 1, 0, "dy", true, true, 0xFF, 0, 1},
      {"Black & White, snow no", 0xFF, 1, 1, "bn", true, true, 2, 0, 0},
      {"Color", 7, 0, 0, "cy", true, true, 3, 0, 1},
      {"EGA/VGA asks nothing and keeps snow", 0xFF, 0, 1, "e", false, true, 3, 1, 1},
      {"Monochrome asks nothing", 3, 1, 0, "m", false, true, 7, 0, 0},
      {"Esc at the menu", 3, 1, 1, "\x1b", false, false, 3, 1, 1},
      {"Esc at the snow question", 3, 1, 0, "c\x1b", true, false, 3, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mkeditor::EditorSettings settings;
    settings.record.screen_mode = c.mode;
    settings.record.use_screen_rows = c.use_screen_rows;
    settings.record.snow_check = c.snow_check;
    SetupRun run(settings);
    run.startAtMenu();
    run.h.type("s");
    const std::string keys = c.keys;
    // Only the choice is typed here, so whether the question is up can be checked before it is
    // answered.
    run.h.type(keys.substr(0, 1));
    EXPECT_EQ(run.h.row(kSnowRow).find(kSnowQuestion) != std::string::npos, c.asked_snow);
    run.h.type(keys.substr(1));
    // Whether it was answered or escaped, the question must be gone before quitting.
    EXPECT_EQ(run.h.screen().find(kSnowQuestion), std::string::npos);
    EXPECT_EQ(run.quitSaving(), c.changed);
    // The record is read back even when nothing was saved; it must then still hold the starting
    // values.
    const ConfigRecord saved = run.savedRecord();
    EXPECT_EQ(saved.screen_mode, c.saved_mode);
    EXPECT_EQ(saved.use_screen_rows, c.saved_rows);
    EXPECT_EQ(saved.snow_check, c.saved_snow);
    if (!c.changed) {
      EXPECT_TRUE(run.fileUnchanged());
    }
  }
}

// After choosing Default, the question waits while the first 40 cells of row 1 light up ten at a
// time. Each of three stray keys (a letter, a grey arrow and a function key) gives one 440 Hz 50
// ms beep, and the answer itself gives none.
TEST(ScreenMode, SnowTestSweepsTheTopRowUntilAnAnswerAndBeepsOncePerStrayKey) {
  // The cells are the colour display's, or the monochrome one's.
  for (const uint8_t video_mode : {3, 7}) {
    SCOPED_TRACE(int(video_mode));
    SetupRun run({}, pc::MachineConfig{.video_mode = video_mode});
    run.startAtMenu();
    run.h.type("s");
    run.h.type("d");
    const std::map<uint8_t, char> legend{{0x07, '.'}, {0x0F, 'W'}};
    // Ten cells a look at the keyboard, over the first 40 cells of the top row.
    EXPECT_EQ(run.h.attrRow(1, legend), std::string(10, 'W') + std::string(70, '.'));
    run.h.run();
    EXPECT_EQ(run.h.attrRow(1, legend), std::string(20, 'W') + std::string(60, '.'));
    // Tones already sounded before the stray keys are excluded from the count.
    const size_t tones = run.h.tones().size();
    run.h.type("x");
    run.h.pressGrey(pc::scan::kUp);
    run.h.press(pc::scan::kF1);
    run.h.run();
    run.h.run();
    ASSERT_EQ(run.h.tones().size(), tones + 3);
    for (size_t i = tones; i < run.h.tones().size(); ++i) {
      EXPECT_EQ(run.h.tones()[i].hz, 440u);
      EXPECT_EQ(run.h.tones()[i].durationMs(), 50u);
    }
    // By now the first 40 cells are bright and the other 40 keep 07h.
    EXPECT_EQ(run.h.attrRow(1, legend), std::string(40, 'W') + std::string(40, '.'));
    // The sweep writes only attributes; the characters of the row stay blank.
    EXPECT_EQ(run.h.row(1), std::string(80, ' '));
    EXPECT_NE(run.h.row(kSnowRow).find(kSnowQuestion), std::string::npos);
    run.h.type("n");
    EXPECT_EQ(run.h.tones().size(), tones + 3);
    EXPECT_EQ(run.h.screen().find(kSnowQuestion), std::string::npos);
    ASSERT_TRUE(run.quitSaving());
    // Answering No stores snow_check 0 under the Default mode, FFh.
    EXPECT_EQ(run.savedRecord().snow_check, 0);
    EXPECT_EQ(run.savedRecord().screen_mode, 0xFF);
  }
}

}  // namespace
}  // namespace oxsetup::testing
