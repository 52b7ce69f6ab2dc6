/*
 * Exercises opening a library, the header-key scan and repair, and fatal file errors by running
 * the whole program in an emulated DOS machine, then reading back its screen rows, tones, exit
 * code and files. The `OpenLibrary` fixture writes the library bytes before each start.
 * `HeaderKeyScan` runs every `ScanCases` entry twice, once answering Y and once N. Faults injected
 * into the emulated DOS drive the failure paths.
 */
#include "fonts/library/open.h"

#include <gtest/gtest.h>

#include <optional>

#include "fonts/library/test_fonts.h"
#include "fonts/program.h"
#include "platform/dos/dos.h"
#include "platform/harness/harness.h"
#include "platform/machine/process.h"

namespace oxfonts {
namespace {

using testing::FailCall;
using testing::FontBytes;
using testing::LibraryBytes;
using testing::ShortTransfer;
using testing::Signature;

// The name the program opens when started without an argument, so `Start` with an empty tail
// targets this file.
const std::string kLibrary = "OXFONTS.OXF";

// A dot in a folder ("lib.dir") or a trailing dot ("font.") decides only for its own component.
// Braces become brackets because 7Bh and 7Dh lie in the 60h-7Fh band. The empty name returns
// before any extension is added.
TEST(NormalizeFileName, UpperCasesAndAddsTheExtension) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"fonts", "FONTS.OXF"},
               {"c:\\art\\fnt", "C:\\ART\\FNT.OXF"},
               {"..\\lib.dir\\big", "..\\LIB.DIR\\BIG.OXF"},
               {"font.", "FONT."},
               {"my{x}", "MY[X].OXF"},
               {"a:b", "A:B.OXF"},
               {"x.oxf", "X.OXF"},
               {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(NormalizeFileName(c.in), c.out) << c.in;
}

class OpenLibrary : public ::testing::Test {
 protected:
  // `tail` becomes the program's command line, whose first argument names the library.
  void Start(const std::string& bytes, const std::string& tail = "") {
    h.writeFile(kLibrary, bytes);
    h.start(oxfontsProgram(), tail);
  }
  std::string Library() const { return h.readFile(kLibrary); }
  // Checks only the first four tones, the alarm that opens a scan or a fatal error.
  void ExpectAlarm() {
    ASSERT_GE(h.tones().size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(h.tones()[i].hz, 1000u);
  }
  // Exit code 0 alone does not mean success; failures are read separately through
  // `reportedFailure`.
  void ExpectEnded() {
    EXPECT_FALSE(h.running());
    EXPECT_EQ(h.exitCode(), 0);
  }
  pc::Harness h;
};

// A font header at `position` of a file of filler bytes.
std::string WithFontAt(std::string file, size_t position, const std::string& font) {
  // Pads with 'z' only when the font would run past the end, so later calls can overwrite earlier
  // bytes in place.
  if (file.size() < position + font.size()) file.resize(position + font.size(), 'z');
  file.replace(position, font.size(), font);
  return file;
}

TEST_F(OpenLibrary, CreatePromptTakesTheColourUnderTheCursor) {
  // The attribute byte of the top-left screen cell; the prompt must reuse it rather than a fixed
  // colour.
  h.machine().memory().write8({0xB800, 1}, 0x1F);  // white on blue where the cursor stands
  h.start(oxfontsProgram());
  EXPECT_EQ(h.attrAt(1, 1), 0x1F);
  EXPECT_EQ(h.attrAt(20, 1), 0x1F);
  // Answering N ends the run without creating the library.
  h.type("n");
}

TEST_F(OpenLibrary, FortyFontsListOnlyTheFirst34) {
  std::vector<std::string> fonts;
  for (int n = 1; n <= 40; ++n) fonts.push_back(FontBytes("F" + std::to_string(n), 4));
  // `ReadDirectory` stops at `kMaxFonts` (34) headers, so F35 to F40 never reach the directory.
  Start(LibraryBytes(fonts));
  EXPECT_EQ(h.row(22).substr(39, 10), "9:  F34   ");
  h.type("q");
  ExpectEnded();
  // Quitting without a change must leave every byte as written, including the six unlisted fonts.
  EXPECT_EQ(Library(), LibraryBytes(fonts));  // nothing changed, nothing written
}

struct ScanCase {
  const char* name;
  std::string file;
  int identified;
  std::string repaired;  // the library after Y
};

std::vector<ScanCase> ScanCases() {
  std::string a = FontBytes("ALPHA", 8), b = FontBytes("BRAVO", 12), c = FontBytes("CHARLIE", 4);
  std::string b_without_key = b;
  // Clearing the key's first byte makes `ReadDirectory` start the scan at B. A and C are then
  // found by key, and B is lost.
  b_without_key[0] = 0;
  std::vector<std::string> forty;
  for (int n = 1; n <= 40; ++n) forty.push_back(FontBytes("F" + std::to_string(n), 4));
  std::string forty_bad_signature = LibraryBytes(forty);
  // A damaged signature sends all forty intact fonts to the scan, which stops once the directory
  // holds 34.
  forty_bad_signature[1] = 'o';
  std::vector<std::string> first34(forty.begin(), forty.begin() + kMaxFonts);

  // Keys that straddle the 1000-byte mark and the end of the first scan block (a transfer
  // area's worth), and a torn key at the very end.
  std::string straddling = WithFontAt(WithFontAt("", 998, a), pc::Process::kTransferBytes - 2, c);
  straddling += std::string("\x55\xAA\x00", 3);
  // The scan reads a transfer area's worth at a time: keys cut after each of their first three
  // bytes by a block's end, one just before it, and a rejected header across a block's end
  // that hides a font (skipped, as in any rejected header).
  constexpr size_t kBlock = pc::Process::kTransferBytes;
  // A's key starts three bytes before the first block ends. The search keeps those three bytes and
  // finds the key through the seam when the next block is joined.
  std::string seams = WithFontAt("", kBlock - 3, a);
  seams = WithFontAt(seams, 2 * kBlock - 1, b);
  seams = WithFontAt(seams, 3 * kBlock - 4, c);

  // Headers that carry the key but fail one other check; each stands between fonts A and C.
  auto broken = [&](size_t field, uint8_t value) {
    // Each copy of BROKEN has one byte overwritten. The "junk" prefix spoils the signature, so
    // every file here goes to the scan.
    std::string bad = FontBytes("BROKEN", 4);
    bad[field] = static_cast<char>(value);
    return "junk" + a + bad + c;
  };
  // Setting 0x80 in this high byte makes the offset negative, which `ExamineCandidate` rejects.
  constexpr size_t kFirstOffset = kOffsetTableField + 1;  // high byte of the entry for '!'
  // A rejected candidate's 213 bytes are not searched again: a key inside them is skipped.
  std::string hiding = FontBytes("HIDING", 0);
  // Type 3 is above the last font type, so HIDING is rejected. C written at byte 100 lies within
  // the 213 bytes the search then skips.
  hiding[kTypeField] = 3;
  hiding.replace(100, c.size(), c);
  // HIDING's key crosses a block end and is examined through the seam. The search resumes 213
  // bytes on, past the C inside it, and B at 2×block is found.
  std::string hiding_at_seam = WithFontAt(WithFontAt("", kBlock - 1, hiding), 2 * kBlock, b);

  return {
      {"NotALibrary", "This is not a font library at all.", 0, Signature()},
      {"FontTypeAbove2", broken(kTypeField, 3), 2, LibraryBytes({a, c})},
      {"SpacingAbove41", broken(kSpacingField, 42), 2, LibraryBytes({a, c})},
      {"EmptyName", broken(kNameField, 0), 2, LibraryBytes({a, c})},
      {"NameOf13", broken(kNameField, 13), 2, LibraryBytes({a, c})},
      {"NegativeOffset", broken(kFirstOffset, 0x80), 2, LibraryBytes({a, c})},
      {"KeyInsideARejectedHeader", "junk" + a + hiding + b, 2, LibraryBytes({a, b})},
      {"HeaderCutByTheEndOfTheFile", "junk" + a + c.substr(0, 100), 1, LibraryBytes({a})},
      {"ShortFile", "\x13Ornatex", 0, Signature()},
      {"SecondHeaderLostItsKey", LibraryBytes({a, b_without_key, c}), 2, LibraryBytes({a, c})},
      {"KeysAcrossBlockBoundaries", straddling, 2, LibraryBytes({a, c})},
      {"KeysCutAtEveryPlaceByABlocksEnd", seams, 3, LibraryBytes({a, b, c})},
      {"RejectedHeaderAcrossABlocksEnd", hiding_at_seam, 1, LibraryBytes({b})},
      {"FortyIntactFontsGiveThe34First", forty_bad_signature, 34, LibraryBytes(first34)},
  };
}

// Every case runs both tests, so each file is checked under Y and under N.
class HeaderKeyScan : public OpenLibrary, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(HeaderKeyScan, ReportsTheValidHeadersAndRepairsOnY) {
  Start(GetParam().file);
  ExpectAlarm();
  EXPECT_EQ(h.row(1).substr(0, 44), "Font header bad while accessing OXFONTS.OXF ");
  EXPECT_EQ(h.row(2).substr(0, 38), "Scanning font file for header keys... ");
  std::string report = "Identified " + std::to_string(GetParam().identified) +
                       " valid font headers.  Attempt to repair file? (Y/N) ";
  EXPECT_EQ(h.row(4).substr(0, report.size()), report);
  h.type("y");
  // The backup keeps the damaged file byte for byte, whatever was found in it.
  EXPECT_EQ(h.row(7).substr(0, 49), "The file as it was is saved as OXFONTS.BAK.      ");
  EXPECT_EQ(h.row(8).substr(0, 42), "Rerun program for repairs to take effect. ");
  ExpectEnded();
  EXPECT_EQ(Library(), GetParam().repaired);
  EXPECT_EQ(h.readFile("OXFONTS.BAK"), GetParam().file);
  EXPECT_FALSE(h.fileExists("OXFONTS.$$$"));
}

// Both faults must leave the library untouched. The older NOTES.BAK is gone too, because the
// backup step removes it before creating the new copy and removes the failed copy.
TEST_F(OpenLibrary, RepairWithoutACopyOfTheOldFileIsRefused) {
  struct Case {
    const char* name;
    pc::DosFault fault;
  } cases[] = {
      {"backup not created", FailCall(pc::dos_fn::kCreateNew, "BAK", pc::dos_error::kAccessDenied)},
      {"backup write short", ShortTransfer(pc::dos_fn::kWrite, "BAK", 10, 0)},
  };
  const std::string text = "A letter to a friend, not a library.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::Harness fresh;
    fresh.writeFile("NOTES.OXF", text);
    fresh.writeFile("NOTES.BAK", "an older copy");
    fresh.machine().dos().inject(c.fault);
    fresh.start(oxfontsProgram(), "NOTES");
    fresh.type("y");
    EXPECT_EQ(fresh.row(7).substr(0, 47), "Unable to save a copy as NOTES.BAK.  Aborted.  ");
    EXPECT_EQ(fresh.readFile("NOTES.OXF"), text);
    EXPECT_FALSE(fresh.fileExists("NOTES.BAK"));
    EXPECT_EQ(fresh.reportedFailure(), "cannot save a copy of NOTES.OXF as NOTES.BAK");
  }
}

// The name "OLD.BAK" would collide with its own backup, so the copy goes to OLD.BA$. "junk" holds
// no key, so the library is rewritten as the signature alone.
TEST_F(OpenLibrary, ALibraryCalledBakKeepsItsCopyBesideIt) {
  h.writeFile("OLD.BAK", "junk");
  h.start(oxfontsProgram(), "OLD.BAK");
  h.type("y");
  EXPECT_EQ(h.readFile("OLD.BA$"), "junk");
  EXPECT_EQ(h.readFile("OLD.BAK"), Signature());
}

// On N nothing is backed up or rewritten.
TEST_P(HeaderKeyScan, LeavesTheFileAloneOnN) {
  Start(GetParam().file);
  h.type("n");
  EXPECT_EQ(h.row(7).substr(0, 43), "Program aborting due to corrupt data file. ");
  ExpectEnded();
  EXPECT_EQ(Library(), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Files, HeaderKeyScan, ::testing::ValuesIn(ScanCases()),
                         [](const auto& test) { return test.param.name; });

TEST_F(OpenLibrary, ScanWidensADataSizeThatMissesTheLargestOffset) {
  struct Case {
    int16_t largest;
    uint16_t stored;
    uint16_t repaired;
  } cases[] = {{500, 300, 877}, {32767, 100, 33144}, {8, 300, 300}};
  for (const Case& c : cases) {
    pc::Harness fresh;
    FontHeader header = NewFontHeader("WIDE", kBlockFont, kDefaultSpacing);
    header.setOffset('!', c.largest);
    header.setDataSize(c.stored);
    // Data of the largest size lets the repair copy as many bytes as the widened size asks for.
    // The expected library keeps only `repaired` of them.
    std::string data(kMaxDataSize, 'd');
    std::string file =
        "garbage!" + std::string(reinterpret_cast<const char*>(&header), kHeaderSize) + data;
    fresh.writeFile(kLibrary, file);
    fresh.start(oxfontsProgram());
    fresh.type("y");
    header.setDataSize(c.repaired);
    EXPECT_EQ(fresh.readFile(kLibrary),
              Signature() + std::string(reinterpret_cast<const char*>(&header), kHeaderSize) +
                  data.substr(0, c.repaired))
        << c.largest;
  }
}

TEST_F(OpenLibrary, TruncatedHeaderIsAFatalFileError) {
  // Only 100 of the 213 header bytes follow the signature, so `ReadDirectory`'s block read fails
  // as a fatal error rather than starting a scan.
  Start(Signature() + FontBytes("CUT", 8).substr(0, 100));
  ExpectAlarm();
  EXPECT_EQ(h.row(1).substr(0, 56), "Header read fault accessing OXFONTS.OXF.  Aborting...   ");
  EXPECT_EQ(h.attrAt(1, 1), 0x0F);
  ExpectEnded();
}

TEST_F(OpenLibrary, FailuresToOpenOrCreateEndTheProgram) {
  // An open refused for any reason but a missing file ends the run with no create prompt.
  h.machine().dos().inject(FailCall(pc::dos_fn::kOpen, "OXFONTS", pc::dos_error::kAccessDenied));
  Start(Signature());
  EXPECT_EQ(h.row(1).substr(0, 33), "Unable to open file OXFONTS.OXF  ");
  ExpectEnded();
  // DOS sees exit code 0 after every end; the host command learns that it failed.
  EXPECT_EQ(h.reportedFailure(), "cannot open OXFONTS.OXF");

  pc::Harness fresh;
  fresh.machine().dos().inject(
      FailCall(pc::dos_fn::kCreate, "OXFONTS", pc::dos_error::kAccessDenied));
  fresh.start(oxfontsProgram());
  // The file is missing, so Y leads to the create call that is made to fail.
  fresh.type("y");
  EXPECT_EQ(fresh.row(1).substr(0, 56), "File access fault accessing OXFONTS.OXF.  Aborting...   ");
  EXPECT_FALSE(fresh.running());
  EXPECT_EQ(fresh.exitCode(), 0);
  EXPECT_EQ(fresh.reportedFailure(), "File access fault accessing OXFONTS.OXF");
}

TEST_F(OpenLibrary, NameTooLongToKeepTouchesNoFile) {
  const std::string typed = std::string(62, 'a') + ".oxf";
  // 62 + 4 = 66 characters is over the limit. Truncating would have named this existing file,
  // which must stay as it is.
  const std::string cut_short = std::string(62, 'A') + ".O";  // its first 64 characters
  h.writeFile(cut_short, "a screen, not a library");
  h.start(oxfontsProgram(), typed);
  // The 20-character prefix plus 60 A's fill the 80-column row, and the rest wraps onto row 2.
  EXPECT_EQ(h.row(1), "Unable to open file " + std::string(60, 'A'));
  EXPECT_EQ(h.row(2).substr(0, 8), "AA.OXF  ");
  ExpectEnded();
  EXPECT_EQ(h.readFile(cut_short), "a screen, not a library");
  EXPECT_FALSE(h.fileExists("OXFONTS.$$$"));
}

TEST(FatalFileError, ReportsWhatFailedAndEndsTheRun) {
  const std::string three = LibraryBytes({FontBytes("A", 4), FontBytes("B", 8), FontBytes("C", 4)});
  const std::string without_b = LibraryBytes({FontBytes("A", 4), FontBytes("C", 4)});
  struct Case {
    const char* what;
    std::optional<std::string> library;  // none: the library is missing and created on Y
    pc::DosFault fault;
    std::string keys;
    std::optional<std::string> after;  // the library's bytes once the program ended
  } cases[] = {
      {"Seek", three, FailCall(pc::dos_fn::kSeek, kLibrary, pc::dos_error::kInvalidHandle), "",
       three},
      {"File header write", std::nullopt,
       testing::ShortTransfer(pc::dos_fn::kWrite, kLibrary, 5, 0), "y", std::nullopt},
      // The size, three headers and loading B pass; copying A to the new library fails.
      {"Seek", three, FailCall(pc::dos_fn::kSeek, kLibrary, pc::dos_error::kInvalidHandle, 1, 5),
       "dby", three},
      // The library is replaced by the new one, but cannot be opened again.
      {"File access", three,
       FailCall(pc::dos_fn::kOpen, kLibrary, pc::dos_error::kAccessDenied, 1, 1), "dby", without_b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " after '" + c.keys + "'");
    pc::Harness h;
    // When `library` is empty, nothing is written, so the program takes the not-found path and
    // creates the file on Y.
    if (c.library) h.writeFile(kLibrary, *c.library);
    h.machine().dos().inject(c.fault);
    h.start(oxfontsProgram());
    for (char k : c.keys) h.type(std::string(1, k));
    std::string report = std::string(c.what) + " fault accessing OXFONTS.OXF.  Aborting...";
    // The check reads one column past the report, so the row must be blank there rather than carry
    // on with more text.
    EXPECT_EQ(h.row(1).substr(0, report.size() + 1), report + " ");
    EXPECT_EQ(h.attrAt(1, 1), 0x0F);
    ASSERT_GE(h.tones().size(), 4u);
    // The alarm is the last four tones, since earlier key presses may have sounded others.
    EXPECT_EQ(h.tones()[h.tones().size() - 4].hz, 1000u);
    EXPECT_FALSE(h.running());
    EXPECT_EQ(h.exitCode(), 0);
    if (c.after) {
      EXPECT_EQ(h.readFile(kLibrary), *c.after);
    }
  }
}

TEST_F(OpenLibrary, ScanThatCannotSeekAbortsWithoutARepair) {
  h.machine().dos().inject(FailCall(pc::dos_fn::kSeek, kLibrary, pc::dos_error::kInvalidHandle));
  // The signature check fails on this text and starts the scan. The scan's own seek then fails
  // before any prompt, so no repair or backup happens.
  Start("not a library");
  EXPECT_EQ(h.row(3).substr(0, 35), "Unable to access file.  Aborted.   ");
  ExpectEnded();
  EXPECT_EQ(Library(), "not a library");
}

TEST_F(OpenLibrary, DosErrorInABlockTransferIsARunTimeError) {
  h.machine().dos().inject(FailCall(pc::dos_fn::kRead, "OXFONTS", pc::dos_error::kReadFault));
  Start(LibraryBytes({FontBytes("A", 4)}));
  EXPECT_FALSE(h.running());
  // A read error inside a block transfer becomes a run-time error whose exit code is the injected
  // DOS error. The ordinary fatal-file-error screen is not used.
  EXPECT_EQ(h.exitCode(), pc::dos_error::kReadFault);
  EXPECT_EQ(h.standardOutput(), " \bRuntime error 30 during a block transfer.\r\n");
  EXPECT_EQ(h.reportedFailure(), "Runtime error 30 during a block transfer");
}

}  // namespace
}  // namespace oxfonts
