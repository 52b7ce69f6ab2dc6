/*
 * Tests the symbol menu in two ways: through the whole program, typing "v" or "c" and a font
 * letter to reach View or Change, and by calling SymbolMenu directly from a small program on a
 * font built in memory. Font and HeaderOf build and read raw font and library bytes, so tests can
 * check the offsets, sizes and spacing written back. Screen compares whole screen dumps, while
 * Cells reads raw cell bytes. A seeded random test feeds fonts with wild offsets and answers every
 * prompt, then checks that the program ends normally and its library opens again.
 */
#include "fonts/manager/symbol_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fonts/library/format.h"
#include "fonts/library/test_fonts.h"
#include "fonts/program.h"
#include "platform/core/cp437.h"
#include "platform/core/keys.h"
#include "platform/harness/harness.h"
#include "platform/machine/process.h"

namespace oxfonts {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::LibraryBytes;

constexpr char kEsc[] = "\x1b";
constexpr char kEnter[] = "\r";
const std::string kLibrary = "OXFONTS.OXF";

// A font file's bytes: symbols stored in the order given, `copies` naming the bytes of another.
std::string Font(const std::string& name, uint8_t type, const std::map<char, Bytes>& symbols,
                 const std::map<char, char>& copies = {}, uint8_t spacing = kDefaultSpacing) {
  // The header starts with the given name, type and spacing; offsets and size are filled in below.
  FontHeader h = NewFontHeader(name, type, spacing);
  std::string data;
  // A std::map iterates in character order, so the bytes of 'A' come before those of 'B' whatever
  // order the initialiser lists.
  for (const auto& [c, bytes] : symbols) {
    h.setOffset(c, static_cast<int16_t>(data.size()));
    data.append(bytes.begin(), bytes.end());
  }
  // Copies are set after all symbols are stored, so each can name any stored symbol and share its
  // offset.
  for (auto [c, of] : copies) h.setOffset(c, h.offset(of));
  h.setDataSize(static_cast<uint16_t>(data.size()));
  return std::string(reinterpret_cast<const char*>(&h), kHeaderSize) + data;
}

// Reads font `n` (1-based) of a library file.
FontHeader HeaderOf(const std::string& library, int n) {
  size_t at = kSignatureSize;
  FontHeader h{};
  for (int i = 1; i <= n; ++i) {
    std::memcpy(&h, library.data() + at, kHeaderSize);
    // Skips a header plus its data to reach the next font: font 2 starts at kSignatureSize +
    // kHeaderSize + font 1's data size.
    if (i < n) at += kHeaderSize + h.dataSize();
  }
  return h;
}

// A screen dump of code page 437 lines, as Harness::screen() shows it.
std::string Screen(const std::vector<std::string>& lines) {
  std::string out;
  // Each row ends with a newline, matching the harness dump.
  for (const auto& line : lines) out += pc::cp437::toUtf8(line) + '\n';
  return out;
}

// A block font: 'A' of three rows, the second with a solid space, the third a descender row.
const Bytes kBlockA = {3, 2, 'A', 'B', 'C', 0x0D, 0xFF, 'x', 0x0D, 'y', 0x26, 0x00};
const Bytes kBlockB = {1, 1, 'B', 0x00};

class SymbolMenuTest : public ::testing::Test {
 protected:
  void Start(const std::vector<std::string>& fonts, pc::MachineConfig config = {}) {
    // A new harness is made on each Start, so a test can choose its machine configuration.
    h = std::make_unique<pc::Harness>(config);
    h->writeFile(kLibrary, LibraryBytes(fonts));
    h->start(oxfontsProgram());
  }
  void Quit() {
    h->type("q");
    EXPECT_FALSE(h->running());
    EXPECT_EQ(h->exitCode(), 0);
  }
  std::string Library() const { return h->readFile(kLibrary); }
  // The characters of `n` cells from (column, row), as code page 437 bytes.
  std::string Cells(int column, int row, int n) const {
    std::string s;
    // Raw bytes, so cells outside ASCII compare as single code page 437 bytes.
    for (int i = 0; i < n; ++i) s += static_cast<char>(h->charAt(column + i, row));
    return s;
  }
  std::unique_ptr<pc::Harness> h;
};

TEST_F(SymbolMenuTest, ViewOfABlockFontShowsTheChartAndTheSymbolWithoutMarks) {
  Start({Font("SHADOW", kBlockFont, {{'A', kBlockA}, {'B', kBlockB}})});
  h->type("va");  // View, font A
  // The menu starts on '!', which has no symbol in this font.
  EXPECT_EQ(h->row(12).substr(30, 18), "Symbol not defined") << "the menu starts on !";
  h->type("A");
  EXPECT_EQ(h->screen(),
            Screen({"VIEWING BLOCK FONT: SHADOW",
                    std::string(78, '\xC4'),
                    "",
                    "               !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNO",
                    "               PQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~",
                    "",
                    "",
                    "                                     ABC",
                    "                                      x",
                    "                                     y",
                    "",
                    "",
                    "",
                    "",
                    "",
                    "",
                    "",
                    "",
                    "",
                    "",
                    "",
                    "                          Font spacing is 1 character",
                    "",
                    "           Type Symbol or Use \x18\x19\x1B\x1A Arrows to Choose - [ESC] Exits",
                    ""}));
  EXPECT_EQ(h->charAt(38, 9), 0xFF) << "the solid space shows as itself";
  // Defined symbols yellow, undefined cyan, the current one on blue; the picture light blue.
  std::map<uint8_t, char> legend{{0x0E, 'y'}, {0x03, 'c'}, {0x1E, 'Y'}, {0x13, 'C'}};
  // Index 32 is 'A', the current entry, and index 33 is 'B', defined.
  EXPECT_EQ(h->attrRow(4, legend).substr(15, 47),
            "ccccccccccccccccccccccccccccccccYyccccccccccccc");
  // The picture's own attribute.
  EXPECT_EQ(h->attrAt(38, 8), 0x09);
  h->type(kEsc);
  Quit();
}

TEST_F(SymbolMenuTest, ChartColoursOnAMonochromeScreen) {
  pc::MachineConfig mono;
  mono.video_mode = 7;
  Start({Font("MONO", kBlockFont, {{'A', kBlockA}, {'B', kBlockB}})}, mono);
  h->type("vaA");
  std::map<uint8_t, char> legend{{0x0F, 'b'}, {0x07, 'n'}, {0x7F, 'B'}, {0x70, 'N'}};
  EXPECT_EQ(h->attrRow(4, legend).substr(15, 47),
            "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnBbnnnnnnnnnnnnn");
  h->type("!");
  // '!' is now highlighted but undefined, and 'A' is plain again.
  EXPECT_EQ(h->attrRow(4, legend).substr(15, 3), "Nnn");
  h->type(kEsc);
  Quit();
}

TEST_F(SymbolMenuTest, ViewOfAnOutlineFontShowsLineCharacters) {
  Start({Font("FRAME", kOutlineFont, {{'O', {3, 1, 'F', 'A', 'H', 0x0D, 'C', '@', 'D', 0x00}}})});
  h->type("vaO");
  EXPECT_EQ(h->row(1).substr(0, 26), "VIEWING OUTLINE FONT: FRAM");
  EXPECT_EQ(Cells(38, 8, 3), "\xBB\xCD\xBF");
  EXPECT_EQ(Cells(38, 9, 3), "\xB3 \xBA");
  h->type(kEsc);
  Quit();
}

TEST_F(SymbolMenuTest, ViewOfAColorFontShowsEachCellInItsOwnColours) {
  Start({Font("RAINBOW", kColorFont,
              {{'C', {3, 1, 'R', 0x4C, 0xFF, 0x26, 'G', 0x0D, 0x0D, 'B', 0x1F, 0x00}}})});
  h->type("vaC");
  EXPECT_EQ(h->row(1).substr(0, 27), "VIEWING COLOR FONT: RAINBOW");
  EXPECT_EQ(Cells(38, 8, 3), "R\xFFG");
  EXPECT_EQ(h->row(9).substr(37, 1), "B");
  std::map<uint8_t, char> legend{{0x4C, 'r'}, {0x26, 's'}, {0x0D, 'g'}, {0x1F, 'b'}};
  EXPECT_EQ(h->attrRow(8, legend).substr(37, 3), "rsg");
  EXPECT_EQ(h->attrRow(9, legend).substr(37, 1), "b");
  h->type(kEsc);
  Quit();
}

struct MoveCase {
  const char* name;
  std::string start;
  uint8_t scan;
  char lands_on;
};

class SymbolMenuMoves : public SymbolMenuTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(SymbolMenuMoves, ArrowsWrapAroundTheChart) {
  const MoveCase& c = GetParam();
  Start({Font("ARROWS", kBlockFont, {{'B', kBlockB}})});
  h->type("va" + c.start);
  h->pressGrey(c.scan);
  std::map<uint8_t, char> legend{{0x13, '#'}, {0x1E, '#'}};
  // Second-row characters start at 'P'.
  const bool second_row = c.lands_on >= 'P';
  // Column 16 holds each row's first character, '!' (33) or 'P' (80), so columns are c - 17 and c
  // - 64; '~' lands at 62.
  const int column = second_row ? c.lands_on - 64 : c.lands_on - 17;
  // attrRow is 0-based, hence column - 1; '#' covers both highlighted attributes, defined or not.
  EXPECT_EQ(h->attrRow(second_row ? 5 : 4, legend)[column - 1], '#');
  h->type(kEsc);
  Quit();
}

// 'O' + 47 is '~' and 'P' - 47 is '!', so Up and Down switch rows; Left and Right wrap at the
// chart's ends.
INSTANTIATE_TEST_SUITE_P(
    Keys, SymbolMenuMoves,
    ::testing::Values(MoveCase{"UpFromOGoesToTilde", "O", pc::scan::kUp, '~'},
                      MoveCase{"DownFromPGoesToBang", "P", pc::scan::kDown, '!'},
                      MoveCase{"LeftFromBangGoesToTilde", "!", pc::scan::kLeft, '~'},
                      MoveCase{"RightFromTildeGoesToBang", "~", pc::scan::kRight, '!'},
                      MoveCase{"DownFromAGoesToTheRowBelow", "A", pc::scan::kDown, 'p'}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SymbolMenuTest, ChangeModeShowsSolidSpacesAndDescenderMarks) {
  Start({Font("SHADOW", kBlockFont, {{'A', kBlockA}})});
  h->type("caA");
  EXPECT_EQ(h->row(1).substr(0, 27), "CHANGING BLOCK FONT: SHADOW");
  EXPECT_EQ(h->row(8).substr(37, 3), "ABC");
  EXPECT_EQ(Cells(38, 9, 2), "\xF7x");
  EXPECT_EQ(h->row(10).substr(37, 2), "y&");
  // Change's help starts at column 5 and adds the Enter hint.
  EXPECT_EQ(Cells(5, 24, 72),
            "Type Symbol or Use \x18\x19\x1B\x1A Arrows to Choose - [ENTER] Selects - [ESC] "
            "Exits");
  EXPECT_EQ(Cells(10, 25, 62), "[DEL] Delete Symbol - [INS] Copy Symbol - [TAB] Change Spacing");
  h->type(kEsc);
  Quit();
}

TEST_F(SymbolMenuTest, CopyThenDeleteLeavesTheCopyWithThePicture) {
  Start({Font("SHADOW", kBlockFont, {{'A', kBlockA}, {'B', kBlockB}})});
  h->type("caA");
  h->pressGrey(pc::scan::kIns);
  EXPECT_EQ(h->row(24).substr(0, 38), "Copy \"A\" over what symbol (ESC aborts)");
  // 'a' has no symbol, so it takes A's offset and becomes current.
  h->type("a");
  EXPECT_EQ(h->row(8).substr(37, 3), "ABC") << "the copy is shown";
  h->type("A");
  h->pressGrey(pc::scan::kDel);
  EXPECT_EQ(h->row(24).substr(0, 42), "Sure you want to DELETE symbol \"A\"? (Y/N) ");
  h->type("y");
  // The menu stays on 'A', which is now undefined.
  EXPECT_EQ(h->row(12).substr(30, 18), "Symbol not defined");
  h->type("a");
  // The copy still draws the shared bytes.
  EXPECT_EQ(h->row(8).substr(37, 3), "ABC");
  h->type(kEsc);
  Quit();

  FontHeader font = HeaderOf(Library(), 1);
  EXPECT_EQ(font.offset('A'), kNoSymbol);
  EXPECT_EQ(font.offset('a'), 0);
  EXPECT_EQ(font.offset('B'), static_cast<int16_t>(kBlockA.size()));
  // A's bytes stay because 'a' still uses them.
  EXPECT_EQ(font.dataSize(), kBlockA.size() + kBlockB.size()) << "the copy keeps the bytes";
}

TEST_F(SymbolMenuTest, CopyOntoADefinedSymbolIsRefused) {
  Start({Font("SHADOW", kBlockFont, {{'A', kBlockA}, {'B', kBlockB}})});
  h->type("caA");
  h->pressGrey(pc::scan::kIns);
  h->type("B");
  // The refusal waits for Enter.
  EXPECT_EQ(h->row(24).substr(0, 39), "Symbol already defined.   Press [ENTER]");
  h->type(kEnter);
  // The footer is back after the refusal.
  EXPECT_EQ(h->row(22).substr(26, 27), "Font spacing is 1 character");
  h->type(kEsc);
  Quit();
  EXPECT_EQ(HeaderOf(Library(), 1).offset('B'), static_cast<int16_t>(kBlockA.size()));
}

TEST_F(SymbolMenuTest, DeleteAnsweredNoKeepsTheSymbol) {
  Start({Font("SHADOW", kBlockFont, {{'A', kBlockA}})});
  h->type("caA");
  h->pressGrey(pc::scan::kDel);
  h->type("n");
  EXPECT_EQ(h->row(8).substr(37, 3), "ABC");
  h->type(kEsc);
  Quit();
  EXPECT_EQ(HeaderOf(Library(), 1).offset('A'), 0);
}

TEST_F(SymbolMenuTest, TabWithANumberChangesTheSpacing) {
  Start({Font("SHADOW", kBlockFont, {{'A', kBlockA}})});
  const std::string question =
      "How many blanks should Ornatex put between symbols when typed? (0-40) ";
  h->type("ca\t");
  EXPECT_EQ(h->row(24).substr(0, question.size() + 1), question + " ");
  // 41 is above 40, so the question returns with an empty answer.
  h->type("41\r");  // too many: asked again
  EXPECT_EQ(h->row(24).substr(0, question.size() + 3), question + "   ");
  h->type("5\r");
  EXPECT_EQ(h->row(22).substr(26, 28), "Font spacing is 5 characters");
  h->type(kEsc);
  Quit();
  // Five blanks are stored as 6.
  EXPECT_EQ(HeaderOf(Library(), 1).spacing, 6);
}

TEST_F(SymbolMenuTest, TabWithEscKeepsTheSpacing) {
  // Spacing byte 4 shows as 3 characters.
  Start({Font("SHADOW", kBlockFont, {{'A', kBlockA}}, {}, 4)});
  // "3" is typed, but Esc ends the answer and keeps 4.
  h->type("ca\t3");
  h->type(kEsc);
  EXPECT_EQ(h->row(22).substr(26, 28), "Font spacing is 3 characters");
  h->type(kEsc);
  Quit();
  EXPECT_EQ(HeaderOf(Library(), 1).spacing, 4);
}

TEST_F(SymbolMenuTest, InsAndDelDoNothingInViewOrOnAnUndefinedSymbol) {
  Start({Font("SHADOW", kBlockFont, {{'A', kBlockA}})});
  h->type("vaA");
  h->pressGrey(pc::scan::kDel);
  h->pressGrey(pc::scan::kIns);
  // View's help is still at column 12: Del and Ins did nothing.
  EXPECT_EQ(h->row(24).substr(11, 19), "Type Symbol or Use ");
  h->type(kEsc);
  h->type("ca");  // on ! which has no symbol
  h->pressGrey(pc::scan::kDel);
  h->pressGrey(pc::scan::kIns);
  // Change's help stays at column 5 because '!' is undefined.
  EXPECT_EQ(h->row(24).substr(4, 19), "Type Symbol or Use ");
  h->type(kEsc);
  Quit();
}

// Fonts of random bytes and offsets, wild width bytes included: whatever the user answers and
// presses, the program shows what it can, goes on, and leaves a library that opens again.
TEST(SymbolMenuOnHostileFonts, ProgramGoesOnAndTheLibraryStaysReadable) {
  // The fixed seed gives the same rounds on every run.
  std::mt19937 random(5);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const uint8_t bytes[] = {0x00, 0x0D, 0x26, 0xFF, 0xF7, 'x', 0x40, 0x4F, 0xC8};
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int size = pick(0, 1500);
    // Type byte 0 to 3 and spacing byte 0 to 60 reach past the valid ranges.
    FontHeader header = NewFontHeader("HOSTILE", static_cast<uint8_t>(pick(0, 3)), pick(0, 60));
    std::string data;
    for (int i = 0; i < size; ++i) data += static_cast<char>(bytes[pick(0, 8)]);
    for (int c = kFirstSymbol; c <= kLastSymbol; ++c) {
      // About a quarter of the characters get no symbol; the rest get offsets from -3 to past the
      // end of the data.
      header.setOffset(c, pick(0, 3) == 0 ? kNoSymbol : static_cast<int16_t>(pick(-3, size + 3)));
    }
    header.setDataSize(static_cast<uint16_t>(size));
    pc::Harness h;
    h.writeFile(
        kLibrary,
        LibraryBytes({std::string(reinterpret_cast<const char*>(&header), kHeaderSize) + data}));
    h.start(oxfontsProgram());
    h.type(round % 2 ? "va" : "ca");
    // Each step answers whatever the screen is asking, and 5000 steps bound the run.
    for (int step = 0; step < 5000 && h.running(); ++step) {
      const std::string message = h.row(24);
      if (message.find("Press [ENTER]") != std::string::npos) {
        h.type(kEnter);
      } else if (message.find("over what") != std::string::npos) {
        h.type(std::string(1, static_cast<char>(pick(kFirstSymbol, kLastSymbol))));
      } else if (message.find("(Y/N)") != std::string::npos ||
                 h.screen().find("(Y/N)") != std::string::npos) {
        h.type(pick(0, 1) ? "y" : "n");
      } else if (message.find("How many") != std::string::npos) {
        h.type(std::to_string(pick(0, 45)) + kEnter);
      } else if (h.row(1).find("ING ") == std::string::npos) {
        // On the main screen 'q' quits; on any other screen without a menu title, a key goes on.
        h.type(h.row(1).substr(0, 7) == "OXFONTS" ? "q" : " ");  // the size message
      } else if (step > 200) {
        // After 200 steps, Esc leads out of the menu and back to the main screen.
        h.type(kEsc);
      } else {
        const uint8_t keys[] = {pc::scan::kIns, pc::scan::kDel, pc::scan::kUp, pc::scan::kRight};
        if (pick(0, 2) == 0) {
          h.type(std::string(1, static_cast<char>(pick(kFirstSymbol, kLastSymbol))));
        } else {
          h.pressGrey(keys[pick(0, 3)]);
        }
      }
    }
    // The harness reports no failure of the emulated run.
    ASSERT_EQ(h.failure(), "");
    ASSERT_FALSE(h.running()) << h.screen();
    EXPECT_EQ(h.exitCode(), 0);
    pc::Harness again;
    again.writeFile(kLibrary, h.readFile(kLibrary));
    again.start(oxfontsProgram());
    // The reopened library lists the font under letter A.
    EXPECT_EQ(again.row(6).substr(3, 11), "A:  HOSTILE") << again.screen();
  }
}

// The menu called as Change and View call it, on a font of 'A' and 'B' with spacing 4; keys are
// typed one by one, with \x01 for Ins and \x02 for Del.
struct MenuCallCase {
  const char* name;
  bool change_mode;
  std::string keys;
  uint8_t returned;
  bool changed;
  uint8_t spacing;
  std::map<char, int16_t> offsets;
};

class SymbolMenuCall : public ::testing::TestWithParam<MenuCallCase> {};

TEST_P(SymbolMenuCall, ReturnsTheChosenSymbolAndKeepsTheFontInMemory) {
  const MenuCallCase& c = GetParam();
  // Any return value, 0 included, overwrites this sentinel.
  uint8_t returned = 0xEE;
  FontHeader header{};
  bool changed = false;
  pc::Harness h;
  h.start(pc::Program{"MENU", 0x20000, [&](pc::Process& p) {
                        auto lib = std::make_unique<oxfonts::Library>(p);
                        ConsoleStartup(lib->kit);
                        // Spacing byte 4, with 'A' at offset 0 and 'B' right after A's bytes.
                        lib->header = NewFontHeader("TWO", kBlockFont, 4);
                        lib->header.setOffset('A', 0);
                        lib->header.setOffset('B', static_cast<int16_t>(kBlockA.size()));
                        std::copy(kBlockA.begin(), kBlockA.end(), lib->data.begin());
                        std::copy(kBlockB.begin(), kBlockB.end(),
                                  lib->data.begin() + kBlockA.size());
                        const auto size = static_cast<uint16_t>(kBlockA.size() + kBlockB.size());
                        lib->header.setDataSize(size);
                        // Count, current font and directory entry describe the one font, so the
                        // library state is complete.
                        lib->font_count = 1;
                        lib->current_font = 1;
                        lib->entry(1) = {"TWO", kFirstFontPosition, size};
                        // Starts on 'A' with the change title word in both modes.
                        returned = SymbolMenu(*lib, kChangeTitleWord, 'A', c.change_mode);
                        header = lib->header;
                        changed = lib->changed;
                        return 0;
                      }});
  for (char k : c.keys) {
    // Fails if the menu ended before all keys were typed.
    ASSERT_TRUE(h.running()) << "the menu left before all keys were typed";
    if (k == '\x01') {
      h.pressGrey(pc::scan::kIns);
    } else if (k == '\x02') {
      h.pressGrey(pc::scan::kDel);
    } else {
      h.type(std::string(1, k));
    }
  }
  // Every key sequence must end the menu.
  ASSERT_FALSE(h.running()) << h.screen();
  EXPECT_EQ(returned, c.returned);
  EXPECT_EQ(changed, c.changed);
  EXPECT_EQ(header.spacing, c.spacing);
  for (auto [ch, offset] : c.offsets) EXPECT_EQ(header.offset(ch), offset) << ch;
}

// View ignores Enter, so its case needs Esc to leave. Tab marks the font changed even when
// answered with Esc or an empty line. 'X' passes EditLine but is no digit, so the question repeats
// and "0" stores 1. In the copy case, ' ' and Tab are ignored, 'b' takes A's offset and Enter
// returns it. After a deletion the expected offset 0 for 'B' shows A's bytes removed from the
// front.
INSTANTIATE_TEST_SUITE_P(
    Keys, SymbolMenuCall,
    ::testing::Values(
        MenuCallCase{"EnterReturnsTheCurrentSymbolInChangeMode", true, "B\r", 'B', false, 4, {}},
        MenuCallCase{"EnterDoesNothingInViewMode", false, "B\r\x1b", 0, false, 4, {}},
        MenuCallCase{"EscReturnsZero", true, "B\x1b", 0, false, 4, {}},
        MenuCallCase{
            "TabAnsweredWithEscStillMarksTheFontChanged", true, "\t\x1b\x1b", 0, true, 4, {}},
        MenuCallCase{"TabAnsweredWithAnEmptyLineKeepsTheSpacing", true, "\t\r\x1b", 0, true, 4, {}},
        MenuCallCase{"TabAnsweredWithALetterAsksAgain", true, "\tX\r0\r\x1b", 0, true, 1, {}},
        MenuCallCase{"CopyAbortedWithEscChangesNothing",
                     true,
                     "\x01\x1b\x1b",
                     0,
                     false,
                     4,
                     {{'a', kNoSymbol}}},
        MenuCallCase{"CopyWaitsForACharacterOfTheChartAndTheCopyBecomesCurrent",
                     true,
                     "\x01 \tb\r",
                     'b',
                     true,
                     4,
                     {{'b', 0}, {'A', 0}}},
        MenuCallCase{"DeleteAnsweredYesLeavesTheMenuOnTheSameCharacter",
                     true,
                     "\x02y\r",
                     'A',
                     true,
                     4,
                     {{'A', kNoSymbol}, {'B', 0}}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace oxfonts
