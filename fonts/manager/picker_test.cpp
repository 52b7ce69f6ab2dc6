/*
 * Drives the whole program on an emulated machine. Each test writes a library file, starts the
 * program and types keys: "v" opens View, whose picker is under test, and a font letter chooses.
 * It then inspects screen rows, attribute bytes, beeps and the file written back. The fixture has
 * helpers to read an entry's marked band and to count error beeps. The parameterised suite feeds
 * libraries whose loading fails and expects the program to end with a report.
 */
#include "fonts/manager/picker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fonts/library/format.h"
#include "fonts/library/test_fonts.h"
#include "fonts/program.h"
#include "platform/harness/harness.h"

namespace oxfonts {
namespace {

using testing::FontBytes;
using testing::LibraryBytes;

constexpr char kEsc[] = "\x1b";
constexpr char kEnter[] = "\r";
const std::string kLibrary = "OXFONTS.OXF";
// Tones at this frequency are the ones counted as error beeps.
constexpr uint32_t kErrorBeepHz = 440;

FontHeader HeaderOf(const std::string& library) {
  FontHeader h{};
  // The first font's header follows the library signature directly.
  std::memcpy(&h, library.data() + kSignatureSize, kHeaderSize);
  return h;
}

class Picker : public ::testing::Test {
 protected:
  void Start(const std::vector<std::string>& fonts) {
    h.writeFile(kLibrary, LibraryBytes(fonts));
    h.start(oxfontsProgram());
  }
  void Quit() {
    // On the main screen 'q' must end the program with exit code 0.
    h.type("q");
    EXPECT_FALSE(h.running());
    EXPECT_EQ(h.exitCode(), 0);
  }
  // The marked band of a list entry in the left column: its 21 cells from column 7.
  std::string Band(int row) {
    // Attributes in the legend print as '#' (marked) or '.' (plain); substr(6, 21) takes columns 7
    // to 27.
    std::map<uint8_t, char> legend{{0x1A, '#'}, {0x1B, '#'}, {0x1E, '#'},
                                   {0x0A, '.'}, {0x0B, '.'}, {0x0E, '.'}};
    return h.attrRow(row, legend).substr(6, 21);
  }
  int ErrorBeeps() {
    int n = 0;
    // The comparison adds as 0 or 1.
    for (const auto& t : h.tones()) n += t.hz == kErrorBeepHz;
    return n;
  }
  pc::Harness h;
};

TEST_F(Picker, UpAndDownWrapAroundTheList) {
  Start({FontBytes("ALPHA", 8), FontBytes("BRAVO", 8), FontBytes("CHARLIE", 8)});
  h.type("v");
  EXPECT_EQ(h.row(1).substr(0, 9), "VIEW FONT");
  // The help line appears without its `~` marks.
  EXPECT_EQ(h.row(24).substr(0, 77),
            "Type Key or Use \xE2\x86\x91\xE2\x86\x93 Arrows to Choose Font - [ENTER] Selects - "
            "[ESC] Aborts");
  // Font 1 is marked as soon as the picker opens.
  EXPECT_EQ(Band(6), std::string(21, '#'));
  h.pressGrey(pc::scan::kUp);
  EXPECT_EQ(Band(8), std::string(21, '#')) << "up from the first goes to the last";
  EXPECT_EQ(Band(6), std::string(21, '.'));
  h.pressGrey(pc::scan::kDown);
  EXPECT_EQ(Band(6), std::string(21, '#')) << "down from the last goes to the first";
  // From font 1, Down reaches BRAVO, the second font, which Enter then loads.
  h.pressGrey(pc::scan::kDown);
  h.type(kEnter);
  EXPECT_EQ(h.row(1).substr(0, 27), "VIEWING BLOCK FONT: BRAVO  ");
  h.type(kEsc);
  Quit();
}

TEST_F(Picker, FontLettersChooseAtOnceAndOtherKeysBeep) {
  std::vector<std::string> fonts;
  for (int n = 1; n <= 20; ++n) fonts.push_back(FontBytes("FONT" + std::to_string(n), 8));
  Start(fonts);
  // With 20 fonts, '0' and 'S' name no listed position and beep, and the picker stays open.
  h.type("v0S");
  EXPECT_EQ(ErrorBeeps(), 2) << "0 names no listed font, S none at all";
  EXPECT_EQ(h.row(1).substr(0, 9), "VIEW FONT");
  // A font letter loads its font at once, without Enter.
  h.type("u");
  EXPECT_EQ(h.row(1).substr(0, 26), "VIEWING BLOCK FONT: FONT19");
  h.type(kEsc);
  Quit();
}

TEST_F(Picker, EscLeavesWithoutLoadingAndAnEmptyLibraryOnlyBeeps) {
  Start({});
  h.type("v");
  EXPECT_EQ(ErrorBeeps(), 1);
  // With no fonts, PickFont beeps before any title is shown.
  EXPECT_EQ(h.row(1).substr(0, 7), "OXFONTS") << "no title";
  Quit();

  // A fresh harness, since the first program has already quit.
  pc::Harness again;
  again.writeFile(kLibrary, LibraryBytes({FontBytes("ALPHA", 8)}));
  again.start(oxfontsProgram());
  again.type("v");
  // Esc returns to the main screen without loading a font.
  again.type(kEsc);
  EXPECT_EQ(again.row(1).substr(0, 7), "OXFONTS");
  again.type("q");
  EXPECT_FALSE(again.running());
}

TEST_F(Picker, SpacingByteZeroIsRepairedWhenTheFontIsLoaded) {
  Start({FontBytes("TIGHT", 8, kBlockFont, 0)});
  h.type("va");
  EXPECT_EQ(h.row(22).substr(26, 27), "Font spacing is 1 character");
  h.type(kEsc);
  Quit();
  // The repaired spacing reaches the file when the program quits.
  EXPECT_EQ(HeaderOf(h.readFile(kLibrary)).spacing, kDefaultSpacing);
}

TEST_F(Picker, LoadedFontIsCheckedAndItsRepairsReachTheFile) {
  // Two one-cell symbols: '!' at 0 and '"' at 4; take '"' away so that its bytes lie unused.
  std::string font = FontBytes("LOOSE", 8);
  FontHeader header{};
  std::memcpy(&header, font.data(), kHeaderSize);
  // '"' loses its symbol, so its bytes at offset 4 become unused.
  header.setOffset('"', kNoSymbol);
  std::memcpy(font.data(), &header, kHeaderSize);
  Start({font});
  h.type("va");
  EXPECT_EQ(h.row(24).substr(0, 55), "Warning: Unused area found at offset 4.  Remove? (Y/N) ");
  h.type("y");
  EXPECT_EQ(h.row(1).substr(0, 26), "VIEWING BLOCK FONT: LOOSE ");
  h.type(kEsc);
  Quit();
  // After removal, only the four bytes of '!' remain.
  EXPECT_EQ(HeaderOf(h.readFile(kLibrary)).dataSize(), 4);
  EXPECT_EQ(h.readFile(kLibrary).size(), kSignatureSize + kHeaderSize + 4);
}

TEST_F(Picker, PendingChangesOfTheLoadedFontReachTheFileBeforeAnotherIsLoaded) {
  Start({FontBytes("TIGHT", 8, kBlockFont, 0), FontBytes("OTHER", 8)});
  h.type("va");  // loading repairs the spacing byte in memory only
  h.type(kEsc);
  // Still zero in the file: loading repaired the byte in memory only.
  EXPECT_EQ(HeaderOf(h.readFile(kLibrary)).spacing, 0);
  h.type("vb");
  // Picking another font first rewrites the loaded one, repair included.
  EXPECT_EQ(HeaderOf(h.readFile(kLibrary)).spacing, kDefaultSpacing);
  h.type(kEsc);
  Quit();
}

TEST_F(Picker, MarkTakesTheRightColumnAndReverseVideoOnAMonochromeScreen) {
  pc::MachineConfig mono;
  mono.video_mode = kMonochromeMode;
  pc::Harness m(mono);
  std::vector<std::string> fonts;
  for (int n = 1; n <= 18; ++n) fonts.push_back(FontBytes("FONT" + std::to_string(n), 8));
  m.writeFile(kLibrary, LibraryBytes(fonts));
  m.start(oxfontsProgram());
  m.type("v");
  // Up wraps from font 1 to font 18.
  m.pressGrey(pc::scan::kUp);  // font 18, first in the right column
  std::string backgrounds;
  for (int column = 42; column <= 64; ++column) {
    backgrounds += m.attrAt(column, 6) >> 4 == 7 ? 'R' : '.';
  }
  // Exactly 21 cells, columns 43 to 63, take the mark background.
  EXPECT_EQ(backgrounds, "." + std::string(21, 'R') + ".");
  EXPECT_EQ(m.attrAt(44, 6), 0x7F) << "the name keeps its bright foreground";
  EXPECT_EQ(m.attrAt(7, 6) >> 4, 0) << "font 1 is no longer marked";
  m.type(kEsc);
  m.type("q");
  EXPECT_FALSE(m.running());
}

// A font that cannot be loaded ends the program with a report and exit code 0.
struct LoadFaultCase {
  const char* name;
  std::string library;
  std::string replaced_after_start;  // the library as another tool leaves it, if not empty
  std::string report;
};

// Each instance starts its own harness from the case's library.
class PickerLoadFault : public ::testing::TestWithParam<LoadFaultCase> {};

TEST_P(PickerLoadFault, EndsTheProgramWithItsReport) {
  const LoadFaultCase& c = GetParam();
  pc::Harness h;
  h.writeFile(kLibrary, c.library);
  h.start(oxfontsProgram());
  // Written after start-up, so the font is read from a file that no longer matches the list the
  // program showed.
  if (!c.replaced_after_start.empty()) h.writeFile(kLibrary, c.replaced_after_start);
  h.type("va");
  EXPECT_NE(h.screen().find(c.report), std::string::npos) << h.screen();
  if (h.running()) h.type("n");  // the header-key scan asks whether to repair
  EXPECT_FALSE(h.running());
  EXPECT_EQ(h.exitCode(), 0);
}

std::string WithDataSize(std::string font, uint16_t size) {
  FontHeader h{};
  std::memcpy(&h, font.data(), kHeaderSize);
  // Only the size field changes; the data bytes stay as they were.
  h.setDataSize(size);
  std::memcpy(font.data(), &h, kHeaderSize);
  return font;
}

// Too large is one above kMaxDataSize, so LoadFont stops before the data read. Shorter claims 100
// bytes, more than follow, so the data read fails. The cut-short case leaves an empty library plus
// five bytes, too few for a header. The lost-key case leaves a font of 'k' bytes whose header has
// no key, so loading goes through ScanHeaderKeys. Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(
    Fonts, PickerLoadFault,
    ::testing::Values(
        LoadFaultCase{"DataSizeAboveTheLimit",
                      LibraryBytes({WithDataSize(FontBytes("HUGE", 8), kMaxDataSize + 1)}), "",
                      "Font is too large to edit fault accessing OXFONTS.OXF.  Aborting..."},
        LoadFaultCase{"DataShorterThanItsSize",
                      LibraryBytes({WithDataSize(FontBytes("SHORT", 8), 100)}), "",
                      "Font data read fault accessing OXFONTS.OXF.  Aborting..."},
        LoadFaultCase{"HeaderCutShortBehindTheProgramsBack", LibraryBytes({FontBytes("GONE", 8)}),
                      LibraryBytes({}) + "short",
                      "Font header read fault accessing OXFONTS.OXF.  Aborting..."},
        LoadFaultCase{"HeaderKeyLostBehindTheProgramsBack", LibraryBytes({FontBytes("GONE", 8)}),
                      LibraryBytes({std::string(kHeaderSize + 8, 'k')}),
                      "Font header bad while accessing OXFONTS.OXF"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Picker, PickingTheCurrentFontAgainReadsNothing) {
  Start({FontBytes("ALPHA", 8)});
  // Loads ALPHA so it is the current font before the file changes.
  h.type("va");
  h.type(kEsc);
  // Another tool empties the library behind OXFONTS's back: the loaded font is kept.
  h.writeFile(kLibrary, LibraryBytes({FontBytes("ALPHA", 0)}));
  // Picking 'a' again must not read the changed file; '!' then opens its picture.
  h.type("va!");
  EXPECT_EQ(h.charAt(39, 8), 'A') << "the symbol of ! still comes from memory";
  h.type(kEsc);
  Quit();
}

}  // namespace
}  // namespace oxfonts
