// Files Directory through the main menu: the answers and the path they store.
#include <gtest/gtest.h>

#include "setup/screens/setup_run_for_tests.h"

namespace oxsetup::testing {
namespace {

constexpr const char* kDirectoryScreen =
    "\n"
    "\n"
    "          ┌───────────────────────────────┐\n"
    "          │ Ornatex Configuration Utility │\n"
    "          │                               │\n"
    "        ┌─────────────────────────────────────────────────────────────┐\n"
    "        │Change Directory for Ornatex Files:                          │\n"
    "        │                                                             │\n"
    "        │Current Path is: C:\\ORNATEX\\                                 │\n"
    "        │                                                             │\n"
    "        │Enter new path, a period (.) to use current directory,       │\n"
    "        │or press [ENTER] to leave unchanged:                         │\n"
    "        │                                                             │\n"
    "        │                                                             │\n"
    "        └─────────────────────────────────────────────────────────────┘\n"
    "          └───────────────────────────────┘\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "Ornatex looks in this directory for its fonts database file (OXFONTS.OXF),\n"
    "its pick list (ORNATEX.PCK) and its help file (ORNATEXR.HLP).  When it is\n"
    "blank, Ornatex looks in the current directory only; if the files are there,\n"
    "leave this blank.  If these files are not in the current directory, Ornatex\n"
    "turns off fonts, creates a local pick list, and will not display context help.\n";

// Rows are counted from 1: the "Current Path is:" line is the ninth line of kDirectoryScreen.
constexpr int kPathRow = 9;

// The cursor is expected at row 13, column 10, which is the first cell of the two-line input
// window that starts inside the frame.
TEST(FilesDirectory, ScreenShowsThePathHighlightedAndReadsTheAnswerBelow) {
  mkeditor::EditorSettings settings;
  settings.record.files_directory.set("C:\\ORNATEX\\");
  SetupRun run(settings);
  run.startAtMenu();
  run.h.type("f");
  EXPECT_EQ(run.h.screen(), kDirectoryScreen);
  const std::map<uint8_t, char> legend{{0x07, '.'}, {0x0F, 'B'}};
  // Cells 9 to 38 of row 9 are the frame bar, 17 cells of "Current Path is: " and then the 11-cell
  // path. That gives 18 normal cells, 11 bright cells and one normal cell.
  EXPECT_EQ(run.h.attrRow(kPathRow, legend).substr(8, 30), "..................BBBBBBBBBBB.");
  // Cells 35 to 37 of row 11 are "(.)"; only the period between the tildes is bright.
  EXPECT_EQ(run.h.attrRow(11, legend).substr(34, 3), ".B.");  // the period
  EXPECT_TRUE(run.h.cursorVisible());
  EXPECT_EQ(run.h.cursorColumn(), 10);
  EXPECT_EQ(run.h.cursorRow(), 13);
  run.h.type("d:\\art");
  // The row is compared as bytes, and the frame bar takes three of them. The answer shows exactly
  // as typed, still in lower case, because normalising happens only after Enter.
  EXPECT_EQ(run.h.row(13).substr(0, 18), "        │d:\\art ");
  run.h.type("\r");
  // The window and the help lines are gone.
  EXPECT_EQ(run.h.screen().find("Change Directory"), std::string::npos);
  // Enter clears rows 21 to 25 of the whole screen, not just the window, so the help row is all
  // blanks.
  EXPECT_EQ(run.h.row(21), std::string(80, ' '));
}

// Esc empties the line and leaves the cursor back at the input window's first cell. Reading goes
// on, and only the next answer is stored.
TEST(FilesDirectory, EscEmptiesTheAnswerInPlace) {
  SetupRun run;
  run.startAtMenu();
  run.h.type("f");
  run.h.type("d:\\wrong\x1b");
  EXPECT_EQ(run.h.row(13), "        │" + std::string(61, ' ') + "│" + std::string(9, ' '));
  EXPECT_EQ(run.h.cursorColumn(), 10);
  EXPECT_EQ(run.h.cursorRow(), 13);
  run.h.type("c:\\art\r");
  EXPECT_TRUE(run.quitSaving());
  EXPECT_EQ(run.savedRecord().files_directory.text(), std::string("C:\\ART\\"));
}

// Each case reopens the screen after answering, to see the stored path, and then quits. ".  " is
// not exactly ".", so it only loses its blanks and gains a backslash: ".\". "   " trims to empty
// and is stored empty, yet it still counts as a change. ".." is kept as typed.
TEST(FilesDirectory, AnswersAreNormalisedBeforeTheyAreStored) {
  struct Case {
    const char* stored;
    const char* answer;
    bool changed;
    const char* saved;
    const char* shown_next;  // the current path the screen shows next time
  };
  const Case cases[] = {
      {"", "c:\\art", true, "C:\\ART\\", "C:\\ART\\"},
      {"", "c:\\art\\", true, "C:\\ART\\", "C:\\ART\\"},
      {"", "C:\\ART", true, "C:\\ART\\", "C:\\ART\\"},
      {"", "c:\\art   ", true, "C:\\ART\\", "C:\\ART\\"},
      {"C:\\ART\\", ".", true, "", "<current directory>"},
      {"C:\\ART\\", "", false, "C:\\ART\\", "C:\\ART\\"},
      {"C:\\ART\\", ".  ", true, ".\\", ".\\"},
      {"C:\\ART\\", "   ", true, "", "<current directory>"},
      {"", "c:\\art{1}", true, "C:\\ART[1]\\", "C:\\ART[1]\\"},
      {"", "c:\\tools\\ox\\..", true, "C:\\TOOLS\\OX\\..\\", "C:\\TOOLS\\OX\\..\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    mkeditor::EditorSettings settings;
    settings.record.files_directory.set(c.stored);
    SetupRun run(settings);
    run.startAtMenu();
    run.h.type("f");
    run.h.type(std::string(c.answer) + "\r");
    run.h.type("f");
    // The prefix is 28 bytes: 8 spaces, the three-byte frame bar and the 17 bytes of "Current Path
    // is: ".
    EXPECT_EQ(run.h.row(kPathRow).substr(0, 28 + std::string(c.shown_next).size()),
              std::string("        │Current Path is: ") + c.shown_next);
    run.h.type("\r");
    // An empty answer leaves `unchanged` set, so quitting asks no save question, and the
    // executable must stay byte for byte as before.
    EXPECT_EQ(run.quitSaving(), c.changed);
    EXPECT_EQ(run.savedRecord().files_directory.text(), c.saved);
    if (!c.changed) {
      EXPECT_TRUE(run.fileUnchanged());
    }
  }
}

// The 73-character answer gains a backslash, making 74, and the 64-character field keeps only
// "C:\" and 61 X's, so the backslash is lost.
TEST(FilesDirectory, APathLongerThanTheFieldIsCutTo64Characters) {
  SetupRun run;
  run.startAtMenu();
  run.h.type("f");
  const std::string answer = "c:\\" + std::string(70, 'x');
  run.h.type(answer + "\r");
  ASSERT_TRUE(run.quitSaving());
  EXPECT_EQ(run.savedRecord().files_directory.text(), "C:\\" + std::string(61, 'X'));
}

}  // namespace
}  // namespace oxsetup::testing
