/*
 * Drives the whole program through the harness and checks the main screen's text, colours and
 * tones, and the library file's bytes after each command. The fixture writes a library built from
 * test fonts, starts the program on it, types keys and reads back the screen or the file. Many
 * tests read the file twice. The read before Quit shows what a command wrote at once. The read
 * after Quit shows what the final rewrite added for pending changes. Quit also checks that the
 * program ended with exit code 0 and no reported failure.
 */
#include "fonts/manager/font_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fonts/library/test_fonts.h"
#include "fonts/program.h"
#include "platform/harness/harness.h"

namespace oxfonts {
namespace {

using testing::FontBytes;
using testing::LibraryBytes;
using testing::Signature;

constexpr char kEsc[] = "\x1b";
constexpr char kEnter[] = "\r";
// The name the program opens when started with no tail, as FreshLibraryIsCreatedOnYes shows.
const std::string kLibrary = "OXFONTS.OXF";

class MainScreen : public ::testing::Test {
 protected:
  // The library must be on the harness's disk before start, since the program opens it at once; a
  // tail of "fonts" makes it look for FONTS.OXF instead.
  void Start(const std::string& library_bytes, const std::string& tail = "") {
    h.writeFile(kLibrary, library_bytes);
    h.start(oxfontsProgram(), tail);
  }
  std::string Library() const { return h.readFile(kLibrary); }
  // Five fonts A to E, each of its own size.
  static std::vector<std::string> FiveFonts() {
    // The data sizes all differ, and CHARLIE has a header and no data, so moving or deleting the
    // wrong font shows in the bytes.
    return {FontBytes("ALPHA", 8), FontBytes("BRAVO", 12), FontBytes("CHARLIE", 0),
            FontBytes("DELTA", 16), FontBytes("ECHO", 4)};
  }
  // Typing q at the command prompt must end the program cleanly; callers then read the file for
  // what the last rewrite wrote.
  void Quit() {
    h.type("q");
    EXPECT_FALSE(h.running());
    EXPECT_EQ(h.exitCode(), 0);
    EXPECT_EQ(h.reportedFailure(), "");
  }
  pc::Harness h;
};

// Answering Y writes a file holding only the signature, and Quit leaves it so, since no font was
// added.
TEST_F(MainScreen, FreshLibraryIsCreatedOnYes) {
  h.start(oxfontsProgram());
  EXPECT_EQ(h.row(1).substr(0, 46), "File OXFONTS.OXF not found.  Create it? (Y/N) ");
  h.type("y");
  EXPECT_EQ(Library(), Signature());
  EXPECT_EQ(h.screen(),
            "OXFONTS - Ornatex Version 4.63 Font Editor\n"
            "Banner fonts for Ornatex: view, change, arrange, import and export\n"
            "──────────────────────────────────────────────────────────────────────────────\n"
            "Fonts Available in File: OXFONTS.OXF\n"
            "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"
            "Command: View Change Move Delete Import Export New Rename Quit?\n"
            "\n");
  // Attribute 0x0A is light green, 0x0B light cyan and 0x0E yellow, all on black.
  std::map<uint8_t, char> legend{{0x0A, 'g'}, {0x0B, 'c'}, {0x0E, 'y'}};
  EXPECT_EQ(h.attrRow(1, legend), std::string(80, 'y'));
  EXPECT_EQ(h.attrRow(3, legend), std::string(78, 'c') + "yy");
  EXPECT_EQ(h.attrRow(4, legend).substr(0, 36), std::string(25, 'y') + std::string(11, 'g'));
  // "Command: " is nine characters, so the tenth, the V marked with tildes in the prompt, is the
  // first highlighted one.
  EXPECT_EQ(h.attrRow(24, legend).substr(0, 12), "yyyyyyyyycyy");
  Quit();
  EXPECT_EQ(Library(), Signature());
}

// Answering N ends the program with exit code 0 and creates no file.
TEST_F(MainScreen, MissingLibraryAnsweredNHalts) {
  h.start(oxfontsProgram(), "fonts");
  EXPECT_EQ(h.row(1).substr(0, 44), "File FONTS.OXF not found.  Create it? (Y/N) ");
  h.type("n");
  EXPECT_FALSE(h.running());
  EXPECT_EQ(h.exitCode(), 0);
  EXPECT_EQ(h.row(2).substr(0, 8), "Halted. ");
  EXPECT_FALSE(h.fileExists("FONTS.OXF"));
}

TEST_F(MainScreen, ListsFontsInTwoColumnsWithLettersAndSizes) {
  std::vector<std::string> fonts;
  // 300 bytes is 2.9 tenths of a KiB, shown as (0.2k); 0 gives (0.0k); 1024 gives (1.0k); 35156 is
  // 343.3 tenths, shown as (34.3k).
  const uint16_t sizes[] = {300, 0, 1024, 35156};
  for (int n = 1; n <= 18; ++n) {
    fonts.push_back(FontBytes("FONT" + std::to_string(n), sizes[(n - 1) % 4]));
  }
  Start(LibraryBytes(fonts));
  // Font 18 is R, the first entry of the right column, on the same row as A.
  EXPECT_EQ(h.row(6).substr(0, 62),
            "   A:  FONT1        (0.2k)             R:  FONT18       (0.0k)");
  EXPECT_EQ(h.row(7).substr(0, 26), "   B:  FONT2        (0.0k)");
  EXPECT_EQ(h.row(9).substr(0, 27), "   D:  FONT4        (34.3k)");
  EXPECT_EQ(h.row(22).substr(0, 26), "   Q:  FONT17       (0.2k)");
  std::map<uint8_t, char> legend{{0x0A, 'g'}, {0x0B, 'c'}, {0x0E, 'y'}};
  // The gap between name and size keeps the yellow the screen was cleared with, and the size is
  // cyan like the name.
  EXPECT_EQ(h.attrRow(6, legend).substr(3, 23), "ggggcccccyyyyyyyycccccc");
  Quit();
}

// In video mode 7, attribute 0x07 is normal text and 0x0F bright text, so names, sizes and the
// highlighted command letter come out bright.
TEST(MonochromeScreen, ShowsNamesBrightOnNormalText) {
  pc::MachineConfig config;
  config.video_mode = 7;
  pc::Harness h(config);
  h.writeFile(kLibrary, LibraryBytes({FontBytes("ALPHA", 8)}));
  h.start(oxfontsProgram());
  std::map<uint8_t, char> legend{{0x07, 'n'}, {0x0F, 'b'}};
  EXPECT_EQ(h.attrRow(6, legend).substr(3, 23), "nnnnbbbbbnnnnnnnnbbbbbb");
  EXPECT_EQ(h.attrRow(24, legend).substr(0, 12), "nnnnnnnnnbnn");
}

// Keys outside the command set are dropped with no tone, and the prompt stays.
TEST_F(MainScreen, CommandPromptIgnoresOtherKeysWithoutASound) {
  Start(LibraryBytes({}));
  h.type("xz1 ");
  h.press(pc::scan::kF1);
  EXPECT_TRUE(h.running());
  EXPECT_TRUE(h.tones().empty());
  EXPECT_EQ(h.row(24).substr(0, 64),
            "Command: View Change Move Delete Import Export New Rename Quit? ");
  Quit();
}

// Esc at the name prompt returns before any rewrite, so the file is unchanged and no OXFONTS.$$$
// is left.
TEST_F(MainScreen, NewWithEscChangesNothing) {
  std::string before = LibraryBytes({FontBytes("ALPHA", 8)});
  Start(before);
  h.type("n");
  EXPECT_EQ(h.row(1).substr(0, 8), "NEW FONT");
  EXPECT_EQ(h.row(24).substr(0, 34), "Enter new font name (ESC aborts): ");
  h.type("ab");
  h.type(kEsc);
  Quit();
  EXPECT_EQ(Library(), before);
  EXPECT_FALSE(h.fileExists("OXFONTS.$$$"));
}

TEST_F(MainScreen, NewFontIsListedAndWrittenAtTheNextRewrite) {
  std::string before = LibraryBytes({FontBytes("ALPHA", 8)});
  Start(before);
  h.type("n");
  h.type("Shadow 12345678");  // the blank is refused, the 13th character ignored
  // The field starts at column 35, right after the 34-character prompt.
  EXPECT_EQ(h.row(24).substr(34, 12), "Shadow123456");
  h.type(kEnter);
  EXPECT_EQ(h.row(24).substr(0, 45), "Select font type: (Block, Outline, or Color) ");
  h.type("c");
  h.type("3");
  h.type(kEnter);
  EXPECT_EQ(h.row(7).substr(0, 26), "   B:  Shadow123456 (0.0k)");
  EXPECT_EQ(Library(), before);  // held in memory until the next rewrite
  Quit();
  FontHeader expected = NewFontHeader("Shadow123456", kColorFont, 4);
  // The final rewrite appends the new header with no data.
  EXPECT_EQ(Library(), before + std::string(reinterpret_cast<const char*>(&expected), kHeaderSize));
}

// New is refused at kMaxFonts fonts, with a 440 Hz tone and a message that waits for Enter.
TEST_F(MainScreen, NewRefusesA35thFont) {
  std::vector<std::string> fonts(kMaxFonts, FontBytes("F", 4));
  std::string before = LibraryBytes(fonts);
  Start(before);
  h.type("n");
  EXPECT_EQ(h.row(24).substr(0, 44), "Maximum of 34 fonts allowed.   Press [ENTER]");
  ASSERT_FALSE(h.tones().empty());
  EXPECT_EQ(h.tones().back().hz, 440u);
  h.type(kEnter);
  Quit();
  EXPECT_EQ(Library(), before);
}

TEST_F(MainScreen, RenameReachesTheFileAtQuit) {
  auto fonts = FiveFonts();
  Start(LibraryBytes(fonts));
  h.type("r");
  h.type("b");
  h.type("NewName");
  h.type(kEnter);
  EXPECT_EQ(h.row(7).substr(0, 26), "   B:  NewName      (0.1k)");
  EXPECT_EQ(Library(), LibraryBytes(fonts));
  Quit();
  fonts[1] = FontBytes("NewName", 12);
  // Only the header takes the new name; the 12 data bytes stay BRAVO's.
  fonts[1].replace(kHeaderSize, 12, FontBytes("BRAVO", 12).substr(kHeaderSize));
  EXPECT_EQ(Library(), LibraryBytes(fonts));
}

struct MoveCase {
  const char* name;
  std::string keys;
  std::vector<int> order;  // font numbers of the old library, in their new order
};

class MoveFont : public MainScreen, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveFont, RewritesTheFontsInTheNewOrder) {
  auto fonts = FiveFonts();
  Start(LibraryBytes(fonts));
  h.type("m");
  h.type(GetParam().keys);
  std::vector<std::string> moved;
  for (int n : GetParam().order) moved.push_back(fonts[n - 1]);
  // A move rewrites the library at once, so the new order is in the file before Quit.
  EXPECT_EQ(Library(), LibraryBytes(moved));
  Quit();
  EXPECT_EQ(Library(), LibraryBytes(moved));
}

// Each case types the picked font's letter and then the letter it goes before: with five fonts, F
// names the end.
INSTANTIATE_TEST_SUITE_P(
    Moves, MoveFont,
    ::testing::Values(MoveCase{"FirstBeforeFourth", "ad", {2, 3, 1, 4, 5}},
                      MoveCase{"FourthBeforeSecond", "db", {1, 4, 2, 3, 5}},
                      MoveCase{"SecondToTheEnd", "bf", {1, 3, 4, 5, 2}},
                      MoveCase{"ThirdBeforeFirst", "ca", {3, 1, 2, 4, 5}},
                      MoveCase{"BeforeItselfIsNoChange", "cc", {1, 2, 3, 4, 5}},
                      MoveCase{"EscIsNoChange", std::string("c") + kEsc, {1, 2, 3, 4, 5}}),
    [](const auto& test) { return test.param.name; });

TEST_F(MainScreen, MovePromptNamesTheEndPosition) {
  Start(LibraryBytes(FiveFonts()));
  h.type("m");
  h.type("a");
  EXPECT_EQ(h.row(24).substr(0, 42), "Move selected font before font? (A-F,Esc) ");
  // G lies past the end of five fonts, so it is refused and the prompt keeps waiting.
  h.type("g");  // no position
  EXPECT_TRUE(h.running());
  h.type(kEsc);
  Quit();
}

TEST(MoveToTheEnd, KeyIsTheNextListLetterOrS) {
  struct Case {
    int fonts;
    char end_key;
    const char* refused;  // keys past the end
  } cases[] = {{5, 'F', "G"},   {17, 'R', "SU"}, {18, 'S', "TUV"},
               {24, '0', "1S"}, {33, '9', "S"},  {34, 'S', "T"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fonts);
    std::vector<std::string> fonts;
    for (int n = 1; n <= c.fonts; ++n) fonts.push_back(FontBytes("F" + std::to_string(n), 4));
    pc::Harness h;
    h.writeFile(kLibrary, LibraryBytes(fonts));
    h.start(oxfontsProgram());
    h.type("m");
    h.type("a");
    EXPECT_EQ(h.row(24).substr(0, 42),
              std::string("Move selected font before font? (A-") + c.end_key + ",Esc) ");
    h.type(c.refused);
    EXPECT_EQ(h.readFile(kLibrary), LibraryBytes(fonts));
    // The 42-character prompt leaves the cursor at column 43, so a refused key moved nothing.
    EXPECT_EQ(h.cursorColumn(), 43);  // nothing echoed
    h.type(std::string(1, c.end_key));
    // Moving A to the end shifts every other font up one place.
    std::rotate(fonts.begin(), fonts.begin() + 1, fonts.end());
    EXPECT_EQ(h.readFile(kLibrary), LibraryBytes(fonts));
  }
}

TEST_F(MainScreen, MoveInAFullLibraryUsesTheListLettersAndSForTheEnd) {
  std::vector<std::string> fonts;
  for (int n = 1; n <= kMaxFonts; ++n) fonts.push_back(FontBytes("F" + std::to_string(n), 4));
  Start(LibraryBytes(fonts));
  h.type("m");
  // A to R are fonts 1 to 18, so U is the 19th.
  h.type("u");  // font 19
  EXPECT_EQ(h.row(24).substr(0, 42), "Move selected font before font? (A-S,Esc) ");
  h.type("s");
  std::vector<std::string> moved = fonts;
  moved.erase(moved.begin() + 18);
  moved.push_back(fonts[18]);
  EXPECT_EQ(Library(), LibraryBytes(moved));
  h.type("m");
  h.type("9");  // the last font (19 of old) ...
  h.type("0");  // ... before font 25
  std::vector<std::string> again = moved;
  // Moving font 34 before font 25 puts it at index 24 and shifts 25 to 33 down the list by one.
  again.erase(again.begin() + 33);
  again.insert(again.begin() + 24, moved[33]);
  EXPECT_EQ(Library(), LibraryBytes(again));
  Quit();
}

// A move writes the moved font from memory, so its pending rename reaches the file.
TEST_F(MainScreen, RenameThenMoveOfTheSameFontKeepsTheNewName) {
  auto fonts = FiveFonts();
  Start(LibraryBytes(fonts));
  h.type("r");
  h.type("a");
  h.type("Renamed");
  h.type(kEnter);
  h.type("m");
  h.type("a");
  h.type("f");
  Quit();
  std::string renamed = FontBytes("Renamed", 8);
  renamed.replace(kHeaderSize, 8, fonts[0].substr(kHeaderSize));
  EXPECT_EQ(Library(), LibraryBytes({fonts[1], fonts[2], fonts[3], fonts[4], renamed}));
}

TEST_F(MainScreen, NewFontMovedBeforeItIsWrittenReachesTheFile) {
  // The new font is only in memory: copying it from its place in the old file would find
  // nothing there.
  auto fonts = FiveFonts();
  Start(LibraryBytes(fonts));
  h.type("n");
  h.type("Fresh");
  h.type(kEnter);
  h.type("o");
  h.type(kEnter);
  h.type("m");
  h.type("f");  // the new font ...
  h.type("a");  // ... before the first
  FontHeader fresh = NewFontHeader("Fresh", kOutlineFont, kDefaultSpacing);
  // The signature, then the new header with no data, then the five old fonts.
  std::string moved = Signature() + std::string(reinterpret_cast<const char*>(&fresh), kHeaderSize);
  for (const auto& f : fonts) moved += f;
  EXPECT_EQ(Library(), moved);
  EXPECT_EQ(h.row(6).substr(0, 26), "   A:  Fresh        (0.0k)");
  Quit();
  EXPECT_EQ(Library(), moved);
}

TEST_F(MainScreen, DeleteAnsweredNLeavesTheLibrary) {
  std::string before = LibraryBytes(FiveFonts());
  Start(before);
  h.type("d");
  h.type("c");
  // The question quotes the name from the list entry.
  EXPECT_EQ(h.row(24).substr(0, 45), "Sure you want to DELETE font \"CHARLIE\"? (Y/N)");
  h.type("n");
  EXPECT_EQ(Library(), before);
  Quit();
  EXPECT_EQ(Library(), before);
}

TEST_F(MainScreen, DeleteAnsweredYRewritesWithoutTheFont) {
  auto fonts = FiveFonts();
  Start(LibraryBytes(fonts));
  h.type("d");
  h.type("b");
  h.type("y");
  // A delete rewrites at once, and the later fonts take the freed letters.
  EXPECT_EQ(Library(), LibraryBytes({fonts[0], fonts[2], fonts[3], fonts[4]}));
  EXPECT_EQ(h.row(7).substr(0, 20), "   B:  CHARLIE      ");
  EXPECT_FALSE(h.fileExists("OXFONTS.$$$"));
  Quit();
}

TEST_F(MainScreen, DeletingTheOnlyFontLeavesTheSignature) {
  Start(LibraryBytes({FontBytes("ONLY", 8)}));
  h.type("d");
  h.type("a");
  h.type("y");
  // Only the signature is left.
  EXPECT_EQ(Library(), Signature());
  Quit();
}

TEST_F(MainScreen, ViewShowsThePickedFontAndChangesNothing) {
  std::string before = LibraryBytes(FiveFonts());
  Start(before);
  h.type("v");
  h.type("b");
  EXPECT_EQ(h.row(1).substr(0, 26), "VIEWING BLOCK FONT: BRAVO ");
  // Esc leaves the view and returns to the main screen.
  h.type(kEsc);
  EXPECT_EQ(h.row(4).substr(0, 25), "Fonts Available in File: ");
  Quit();
  EXPECT_EQ(Library(), before);
}

TEST_F(MainScreen, ChangeClearsTheReservedBytesAndSavesWhenItLeaves) {
  auto fonts = FiveFonts();
  std::string dirty = fonts[2];
  // A nonzero reserved byte is cleared when the font is picked for Change, and the library then
  // counts as changed.
  dirty[offsetof(FontHeader, reserved) + 1] = 7;
  Start(LibraryBytes({fonts[0], fonts[1], dirty}));
  h.type("c");
  h.type("c");
  EXPECT_EQ(h.row(1).substr(0, 29), "CHANGING BLOCK FONT: CHARLIE ");
  h.type("\t");
  h.type("5");
  h.type(kEnter);
  h.type(kEsc);
  std::string saved = fonts[2];
  saved[offsetof(FontHeader, spacing)] = 6;
  // The saved font differs from the clean one only in its spacing byte, and its reserved bytes are
  // zero again.
  EXPECT_EQ(Library(), LibraryBytes({fonts[0], fonts[1], saved}));
  Quit();
}

// Picking a font with none listed sounds one 440 Hz tone.
TEST_F(MainScreen, PickingInAnEmptyLibraryBeeps) {
  Start(Signature());
  h.type("d");
  ASSERT_EQ(h.tones().size(), 1u);
  EXPECT_EQ(h.tones()[0].hz, 440u);
  Quit();
}

TEST_F(MainScreen, QuitClearsTheScreenAndShowsTheCursor) {
  Start(Signature());
  Quit();
  // Quit leaves all 25 rows blank and the cursor visible.
  EXPECT_EQ(h.screen(), std::string(25, '\n'));
  EXPECT_TRUE(h.cursorVisible());
}

}  // namespace
}  // namespace oxfonts
