/*
 * Drives the program's Import and Export commands through a simulated PC harness and checks their
 * results. Each test types keys, sometimes injects DOS faults, then compares the message row, the
 * directory rows and the bytes of the library and export files with bytes built from generated
 * fonts. The FontFiles fixture starts the program on such a library, and its helpers type whole
 * command sequences. Import cases are parameterized over the content of the file. Tests that cover
 * several faults or names build a fresh harness for each one, so no case sees another's files or
 * injected fault.
 */
#include "fonts/manager/import_export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "fonts/library/test_fonts.h"
#include "fonts/manager/font_manager.h"
#include "fonts/program.h"
#include "platform/dos/dos.h"
#include "platform/dos/host_file.h"
#include "platform/harness/harness.h"

namespace oxfonts {
namespace {

using testing::FailCall;
using testing::FontBytes;
using testing::LibraryBytes;
using testing::ShortTransfer;
using testing::Signature;

constexpr char kEnter[] = "\r";
constexpr char kEsc[] = "\x1b";
const std::string kLibrary = "OXFONTS.OXF";
const std::string kInvalid = "Font File Format is Invalid.   Press [ENTER]";
const std::string kCommandPrompt =
    "Command: View Change Move Delete Import Export New Rename Quit?";

// Builds `count` fonts named stem1, stem2, … each with `size` data bytes; Fonts("LIB", 2) gives
// LIB1 and LIB2.
std::vector<std::string> Fonts(const std::string& stem, int count, uint16_t size = 8) {
  std::vector<std::string> fonts;
  for (int n = 1; n <= count; ++n) fonts.push_back(FontBytes(stem + std::to_string(n), size));
  return fonts;
}

// `a` is taken by value, so the caller's vector is left as it was and the joined copy is returned.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class FontFiles : public ::testing::Test {
 protected:
  // With no tail the library is written as OXFONTS.OXF; otherwise it is written under the tail
  // verbatim, and the tail is also passed as the program's argument.
  void Start(const std::vector<std::string>& fonts, const std::string& tail = "") {
    h.writeFile(tail.empty() ? kLibrary : tail, LibraryBytes(fonts));
    h.start(oxfontsProgram(), tail);
  }
  void Inject(pc::DosFault fault) { h.machine().dos().inject(std::move(fault)); }
  std::string Library() const { return h.readFile(kLibrary); }
  // Row 24 with trailing blanks cut; an all-blank row gives npos + 1, which wraps to 0, so the
  // result is empty.
  std::string Message() const { return h.row(24).substr(0, h.row(24).find_last_not_of(' ') + 1); }
  void Import(const std::string& name) {
    h.type("i");
    h.type(name);
    h.type(kEnter);
  }
  // Picks the font with `letter` for Export and types the file name.
  void Export(const std::string& letter, const std::string& name) {
    h.type("e");
    h.type(letter);
    h.type(name);
    h.type(kEnter);
  }
  // Export's temporary files start with OXEXP, as the left-over test's names show, so any such
  // entry in the root means one was left behind.
  bool AnyExportTempFile() const {
    for (const auto& e : std::filesystem::directory_iterator(h.root())) {
      if (e.path().filename().string().starts_with("OXEXP")) return true;
    }
    return false;
  }
  // Quitting must end the run with exit code 0; callers check the library after this to see what
  // the quit wrote.
  void Quit() {
    h.type("q");
    EXPECT_FALSE(h.running());
    EXPECT_EQ(h.exitCode(), 0);
  }
  pc::Harness h;
};

struct ImportCase {
  const char* name;
  int library_fonts;
  std::string file;
  // Fewer than the file holds when a damaged font stops the read or when the library fills up at
  // kMaxFonts.
  int landing;  // fonts of the file (in file order) that reach the library
  // True when the run must end with the invalid-file message, which waits for Enter.
  bool invalid;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const ImportCase& c, std::ostream* os) {
  *os << c.name;
}

// Font files of two fonts where the second is damaged in one way.
std::string WithBadSecond(const std::string& second) {
  return LibraryBytes({FontBytes("GOOD", 8)}) + second;
}

std::string KeylessFont() {
  std::string f = FontBytes("NOKEY", 8);
  // Zeroes the header byte at offset 1 and keeps the rest, so only that byte makes the font
  // invalid.
  f[1] = 0;
  return f;
}

std::string OversizedFont() {
  std::string f = FontBytes("HUGE", kMaxDataSize);
  FontHeader h;
  std::memcpy(&h, f.data(), kHeaderSize);
  h.setDataSize(kMaxDataSize + 1);
  // The data is kMaxDataSize bytes plus "x", so it matches the header's size of kMaxDataSize + 1.
  // The file is then consistent and can be rejected only by the size limit, not by running short.
  return std::string(reinterpret_cast<const char*>(&h), kHeaderSize) + f.substr(kHeaderSize) + "x";
}

class ImportFile : public FontFiles, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(ImportFile, AppendsTheFontsReadBeforeAnyFault) {
  const ImportCase& c = GetParam();
  std::vector<std::string> library = Fonts("LIB", c.library_fonts);
  Start(library);
  h.writeFile("IN.OXF", c.file);
  Import("in");
  // Fonts of the file as they were read, whole.
  std::vector<std::string> file_fonts;
  // Walks the file from just past the signature, reading each header's data size to slice out one
  // whole font, until `landing` fonts are collected. For ExportedFont that is one slice of
  // kHeaderSize + 12 bytes.
  for (size_t at = kSignatureSize; file_fonts.size() < static_cast<size_t>(c.landing);) {
    FontHeader hd;
    std::memcpy(&hd, c.file.data() + at, kHeaderSize);
    file_fonts.push_back(c.file.substr(at, kHeaderSize + hd.dataSize()));
    at += kHeaderSize + hd.dataSize();
  }
  std::string expected = LibraryBytes(Join(library, file_fonts));
  // The file holds each font as soon as it is listed, before any message is answered.
  EXPECT_EQ(Library(), expected);
  EXPECT_EQ(Message(), c.invalid ? kInvalid : kCommandPrompt);
  // The invalid message holds the screen until Enter; only then are the directory rows redrawn for
  // the checks below.
  if (c.invalid) h.type(kEnter);
  int count = c.library_fonts + c.landing;
  // The last filled slot must show its letter and ": ". For ThreeFontsIntoALibraryOf32 that is
  // slot 34, so the check of the following slot below is skipped.
  if (c.landing > 0) {
    EXPECT_EQ(h.row(FontEntryRow(count)).substr(FontEntryColumn(count) - 1, 3),
              std::string(1, static_cast<char>(FontLetter(count))) + ": ");
  }
  if (count < kMaxFonts) {
    EXPECT_EQ(h.row(FontEntryRow(count + 1)).substr(FontEntryColumn(count + 1) - 1, 3), "   ");
  }
  Quit();
  // Quitting must write nothing more, because each font was already in the file.
  EXPECT_EQ(Library(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImportFile,
    ::testing::Values(
        ImportCase{"ExportedFont", 2, LibraryBytes({FontBytes("SINGLE", 12)}), 1, false},
        ImportCase{"WholeLibrary", 1, LibraryBytes(Fonts("IN", 3)), 3, false},
        ImportCase{"IntoAnEmptyLibrary", 0, LibraryBytes(Fonts("IN", 2)), 2, false},
        ImportCase{"OnlyTheSignature", 2, Signature(), 0, false},
        ImportCase{"WrongSignature", 2, "Ornatex FONTS file" + FontBytes("X", 8), 0, true},
        ImportCase{"KeylessHeader", 2, WithBadSecond(KeylessFont()), 1, true},
        ImportCase{"DataSizeAbove35156", 2, WithBadSecond(OversizedFont()), 1, true},
        ImportCase{"ShortData", 2, WithBadSecond(FontBytes("CUT", 40).substr(0, 230)), 1, true},
        ImportCase{"ShortHeader", 2, WithBadSecond(FontBytes("CUT", 8).substr(0, 100)), 1, true},
        ImportCase{"ThreeFontsIntoALibraryOf32", 32, LibraryBytes(Fonts("IN", 3)), 2, false}),
    [](const auto& test) { return test.param.name; });

TEST_F(FontFiles, ImportNamesAreCheckedBeforeAnythingIsRead) {
  std::vector<std::string> library = Fonts("LIB", 2);
  Start(library);
  // A folder whose name matches what "folder" becomes once .OXF is added.
  std::filesystem::create_directory(h.root() / "FOLDER.OXF");
  Import("missing");
  EXPECT_EQ(Message(), "File does not exist.   Press [ENTER]");
  h.type(kEnter);
  Import("folder");  // there, but not a file to open: the command ends without a word
  // The title row is back, so the command ended with no message to answer.
  EXPECT_EQ(h.row(1).substr(0, 15), "OXFONTS - Ornat");
  h.type("i");
  EXPECT_EQ(h.row(1).substr(0, 12), "IMPORT FONT ");
  EXPECT_EQ(Message(), "Enter Name of Font File to Import:");
  h.type("abc");
  // Esc abandons the name prompt and returns to the main screen.
  h.type(kEsc);
  EXPECT_EQ(h.row(1).substr(0, 15), "OXFONTS - Ornat");
  h.writeFile("NOEXT.OXF", LibraryBytes({FontBytes("PLAIN", 8)}));
  Import("noext");  // .OXF is added before the name is looked up
  EXPECT_EQ(Library(), LibraryBytes(Join(library, {FontBytes("PLAIN", 8)})));
  Quit();
}

TEST_F(FontFiles, ReadErrorInTheFontFileCountsAsAnInvalidFileAndTheRunGoesOn) {
  std::vector<std::string> library = Fonts("LIB", 2);
  std::vector<std::string> in = Fonts("IN", 2);
  Start(library);
  h.writeFile("IN.OXF", LibraryBytes(in));
  // The signature, the first font and the second header arrive; the second font's data fails.
  Inject(FailCall(pc::dos_fn::kRead, "IN.OXF", pc::dos_error::kReadFault, 1, 4));
  Import("in");
  // The read fault does not end the program; it is reported like a malformed file.
  EXPECT_TRUE(h.running());
  EXPECT_EQ(Message(), kInvalid);
  h.type(kEnter);
  Quit();
  // Only the first font, read whole before the fault, is appended.
  EXPECT_EQ(Library(), LibraryBytes(Join(library, {in[0]})));
}

TEST_F(FontFiles, ImportIntoAFullLibraryIsRefused) {
  std::vector<std::string> library = Fonts("F", kMaxFonts, 4);
  Start(library);
  h.type("i");
  EXPECT_EQ(Message(), "Maximum of 34 fonts allowed.   Press [ENTER]");
  // The refusal sounds a tone, and the last one recorded is 440 Hz.
  ASSERT_FALSE(h.tones().empty());
  EXPECT_EQ(h.tones().back().hz, 440u);
  h.type(kEnter);
  Quit();
  EXPECT_EQ(Library(), LibraryBytes(library));
}

TEST_F(FontFiles, LibraryOwnNameIsRefusedHoweverItIsWritten) {
  struct Case {
    char command;
    const char* typed;
  } cases[] = {{'i', "art\\lib"}, {'i', "art\\..\\art\\.\\lib.oxf"}, {'i', "c:\\art\\lib"},
               {'e', "art\\lib"}, {'e', "c:art\\..\\art\\lib"},      {'e', "C:\\ART\\LIB.OXF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    pc::Harness fresh;
    std::filesystem::create_directory(fresh.root() / "ART");
    std::string before = LibraryBytes(Fonts("LIB", 2));
    fresh.writeFile("ART/LIB.OXF", before);
    fresh.start(oxfontsProgram(), "art\\lib");
    fresh.type(std::string(1, c.command));
    // Export first asks for a font, so font A is picked before the name is typed.
    if (c.command == 'e') fresh.type("a");
    fresh.type(c.typed);
    fresh.type(kEnter);
    std::string expected = std::string(c.command == 'i' ? "Import" : "Export") +
                           " file cannot be ART\\LIB.OXF.   Press [ENTER]";
    EXPECT_EQ(fresh.row(24).substr(0, expected.size()), expected);
    fresh.type(kEnter);
    fresh.type("q");
    EXPECT_EQ(fresh.readFile("ART/LIB.OXF"), before);
    // ART still holds only the library, so neither an export file nor a temporary file was made
    // there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fresh.root() / "ART"), {}), 1);
  }
}

TEST_F(FontFiles, ExportThenImportGivesTheExportedBytes) {
  std::vector<std::string> library = Fonts("LIB", 3, 12);
  Start(library);
  // A rename not yet saved goes with the font.
  h.type("r");
  h.type("b");
  h.type("Renamed");
  h.type(kEnter);
  h.type("e");
  h.type("b");
  EXPECT_EQ(h.row(1).substr(0, 24), "EXPORTING FONT: Renamed ");
  EXPECT_EQ(Message(), "Enter Filename to use for Exporting Font:");
  h.type("single");
  h.type(kEnter);
  std::string renamed = FontBytes("Renamed", 12);
  // The renamed font keeps the original font B's data: its header carries the new name, and its 12
  // data bytes are taken from library[1].
  renamed.replace(kHeaderSize, 12, library[1].substr(kHeaderSize));
  EXPECT_EQ(h.readFile("SINGLE.OXF"), LibraryBytes({renamed}));
  EXPECT_EQ(Library(), LibraryBytes(library));  // export changes nothing in the library
  EXPECT_FALSE(AnyExportTempFile());
  Quit();

  pc::Harness other;
  other.writeFile("SINGLE.OXF", h.readFile("SINGLE.OXF"));
  // EMPTY.OXF does not exist; after the y, importing SINGLE.OXF must leave it byte for byte equal
  // to the exported file.
  other.start(oxfontsProgram(), "empty");
  other.type("y");
  other.type("i");
  other.type("single");
  other.type(kEnter);
  EXPECT_EQ(other.readFile("EMPTY.OXF"), h.readFile("SINGLE.OXF"));
  other.type("q");
  EXPECT_EQ(other.readFile("EMPTY.OXF"), h.readFile("SINGLE.OXF"));

  pc::Harness opened;  // the exported file is a library of its own
  opened.writeFile("SINGLE.OXF", h.readFile("SINGLE.OXF"));
  opened.start(oxfontsProgram(), "single");
  EXPECT_EQ(opened.row(6).substr(0, 26), "   A:  Renamed      (0.1k)");
  // The exported file opens as a library holding only the renamed font, so slot B's row is blank.
  EXPECT_EQ(opened.row(7).substr(0, 26), std::string(26, ' '));
}

TEST_F(FontFiles, ExportOverAnExistingFileAsksFirst) {
  std::vector<std::string> library = Fonts("LIB", 2);
  Start(library);
  h.writeFile("OUT.OXF", "old bytes");
  Export("a", "out");
  EXPECT_EQ(Message(), "File already exists.  Overwrite? (Y/N)");
  // Declining leaves the old file's bytes untouched.
  h.type("n");
  EXPECT_EQ(h.readFile("OUT.OXF"), "old bytes");
  Export("b", "out");
  h.type("y");
  // Accepting replaces it with font B alone under the library signature.
  EXPECT_EQ(h.readFile("OUT.OXF"), LibraryBytes({library[1]}));
  EXPECT_FALSE(AnyExportTempFile());
  Quit();
}

TEST_F(FontFiles, FailedExportLeavesTheOldFileAndNoTemporaryFile) {
  struct Case {
    const char* name;
    pc::DosFault fault;
  } cases[] = {
      {"create", FailCall(pc::dos_fn::kCreateNew, "OXEXP", pc::dos_error::kAccessDenied)},
      {"short signature", ShortTransfer(pc::dos_fn::kWrite, "OXEXP", 10, 0)},
      {"short font", ShortTransfer(pc::dos_fn::kWrite, "OXEXP", 100, 1)},
      {"write error", FailCall(pc::dos_fn::kWrite, "OXEXP", pc::dos_error::kWriteFault, 1, 2)},
      {"commit", FailCall(pc::dos_fn::kCommit, "OXEXP", pc::dos_error::kWriteFault)},
      {"close", FailCall(pc::dos_fn::kClose, "OXEXP", pc::dos_error::kInvalidHandle)},
      {"replace", FailCall(pc::dos_fn::kRename, "OXEXP", pc::dos_error::kAccessDenied)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::Harness fresh;
    std::string before = LibraryBytes(Fonts("LIB", 2, 40));
    fresh.writeFile(kLibrary, before);
    fresh.writeFile("OUT.OXF", "old bytes");
    fresh.machine().dos().inject(c.fault);
    fresh.start(oxfontsProgram());
    fresh.type("e");
    fresh.type("a");
    fresh.type("out");
    fresh.type(kEnter);
    fresh.type("y");
    EXPECT_EQ(fresh.row(24).substr(0, 35), "Fault writing file.  Press [ENTER] ");
    fresh.type("x");  // only Enter goes on
    EXPECT_EQ(fresh.row(24).substr(0, 35), "Fault writing file.  Press [ENTER] ");
    fresh.type(kEnter);
    EXPECT_EQ(fresh.row(1).substr(0, 15), "OXFONTS - Ornat");
    EXPECT_EQ(fresh.readFile("OUT.OXF"), "old bytes");
    // Only the library and OUT.OXF remain in the root, so no temporary file survives a failed
    // step.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fresh.root()), {}), 2);
    fresh.type("q");
    EXPECT_EQ(fresh.exitCode(), 0);
    // A failed export must not touch the library.
    EXPECT_EQ(fresh.readFile(kLibrary), before);
  }
}

TEST_F(FontFiles, ExportRemovesALeftOverWhereItsTemporaryFileGoesAndPassesOverOnesInUse) {
  Start(Fonts("LIB", 1));
  // A folder under a temporary-file name must be passed over, not removed.
  std::filesystem::create_directory(h.root() / "OXEXP000.$$$");
  uint16_t error = 0;
  // Another run's export in progress holds its file locked.
  pc::HostFile in_use = pc::HostFile::create(h.root() / "OXEXP001.$$$", false, false, error);
  h.writeFile("VICTIM.TXT", "keep me");
  // A link under a temporary-file name: the export may remove the link, but VICTIM.TXT must keep
  // its bytes.
  std::filesystem::create_symlink(h.root() / "VICTIM.TXT", h.root() / "OXEXP002.$$$");
  h.writeFile("OXEXP003.$$$", "left by an export that was stopped");
  Export("a", "out");
  EXPECT_EQ(h.readFile("OUT.OXF"), LibraryBytes(Fonts("LIB", 1)));
  EXPECT_EQ(h.readFile("VICTIM.TXT"), "keep me");
  // The folder and the locked file survive the export.
  EXPECT_TRUE(std::filesystem::is_directory(h.root() / "OXEXP000.$$$"));
  EXPECT_TRUE(h.fileExists("OXEXP001.$$$"));
  // The link is gone, and the check above shows its target was not written through it.
  EXPECT_FALSE(std::filesystem::is_symlink(h.root() / "OXEXP002.$$$"));
  EXPECT_TRUE(h.fileExists("OXEXP003.$$$"));  // the next export's to clear
  Quit();
}

TEST_F(FontFiles, ExportIntoAnotherFolderReplacesTheFileThere) {
  std::vector<std::string> library = Fonts("LIB", 1);
  Start(library);
  std::filesystem::create_directory(h.root() / "OUT");
  h.writeFile("OUT/FONT.OXF", "old bytes");
  Export("a", "out\\font");
  h.type("y");
  EXPECT_EQ(h.readFile("OUT/FONT.OXF"), LibraryBytes(library));
  // OUT ends with the replaced file alone, so no temporary file was left in that folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(h.root() / "OUT"), {}), 1);
  Quit();
}

TEST_F(FontFiles, FailedAppendStopsTheImportAndKeepsTheLibraryWhole) {
  struct Case {
    const char* name;
    pc::DosFault fault;
  } cases[] = {
      // The first font's header and data pass; the second font's header or data fails.
      {"short header", ShortTransfer(pc::dos_fn::kWrite, kLibrary, 100, 2)},
      {"short data", ShortTransfer(pc::dos_fn::kWrite, kLibrary, 3, 3)},
      {"write error", FailCall(pc::dos_fn::kWrite, kLibrary, pc::dos_error::kWriteFault, 1, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::Harness fresh;
    std::vector<std::string> library = Fonts("LIB", 2);
    std::vector<std::string> in = Fonts("IN", 3);
    std::string expected = LibraryBytes({library[0], library[1], in[0]});
    fresh.writeFile(kLibrary, LibraryBytes(library));
    fresh.writeFile("IN.OXF", LibraryBytes(in));
    fresh.machine().dos().inject(c.fault);
    fresh.start(oxfontsProgram());
    fresh.type("i");
    fresh.type("in");
    fresh.type(kEnter);
    EXPECT_EQ(fresh.row(24).substr(0, 56),
              "Fault writing library.  Import stopped.   Press [ENTER] ");
    ASSERT_GE(fresh.tones().size(), 4u);
    // At least four tones sound, and the last of them is 1000 Hz.
    EXPECT_EQ(fresh.tones().back().hz, 1000u);
    EXPECT_EQ(fresh.readFile(kLibrary), expected);
    fresh.type(kEnter);
    // The directory shows the one imported font as C and nothing after it, matching the file's
    // three fonts.
    EXPECT_EQ(fresh.row(8).substr(0, 10), "   C:  IN1");
    EXPECT_EQ(fresh.row(9).substr(0, 10), std::string(10, ' '));
    fresh.type("q");
    EXPECT_EQ(fresh.exitCode(), 0);
    EXPECT_EQ(fresh.readFile(kLibrary), expected);
  }
}

TEST_F(FontFiles, ImportSavesPendingChangesFirstAndStopsWhenThatFails) {
  std::vector<std::string> library = Fonts("LIB", 1);
  Start(library);
  h.writeFile("IN.OXF", LibraryBytes({FontBytes("IN", 8)}));
  // Builds a new, unsaved font named Fresh; the expected bytes below record its header with
  // kBlockFont and kDefaultSpacing.
  h.type("n");
  h.type("Fresh");
  h.type(kEnter);
  h.type("b");
  h.type(kEnter);
  // The new font cannot be saved: no font may take the place in the file it is meant for.
  Inject(FailCall(pc::dos_fn::kCreate, "$$$", pc::dos_error::kAccessDenied));
  Import("in");
  // The failed save is reported on the title row, and the import does not go on.
  EXPECT_EQ(h.row(1).substr(0, 38), "Error accessing temporary fonts file. ");
  h.type(kEnter);
  // Fresh stays in the directory as B, nothing was imported after it, and the file on disk is
  // unchanged.
  EXPECT_EQ(h.row(7).substr(0, 12), "   B:  Fresh");
  EXPECT_EQ(h.row(8).substr(0, 12), std::string(12, ' '));
  EXPECT_EQ(Library(), LibraryBytes(library));
  Import("in");  // saved now, then imported behind it
  FontHeader fresh = NewFontHeader("Fresh", kBlockFont, kDefaultSpacing);
  // A new font is stored as a header with no data bytes, and the imported font follows it.
  std::string expected =
      LibraryBytes({library[0], std::string(reinterpret_cast<const char*>(&fresh), kHeaderSize),
                    FontBytes("IN", 8)});
  EXPECT_EQ(Library(), expected);
  Quit();
  EXPECT_EQ(Library(), expected);
}

TEST_F(FontFiles, ImportIntoALibraryCutShortKeepsTheImportedFontWhole) {
  // The last font's header claims 8 bytes of data, the file holds 4 of them.
  std::vector<std::string> library = Fonts("LIB", 2);
  std::string cut = LibraryBytes(library);
  cut.resize(cut.size() - 4);
  h.writeFile(kLibrary, cut);
  h.start(oxfontsProgram());
  h.writeFile("IN.OXF", LibraryBytes({FontBytes("IN", 8)}));
  Import("in");
  // The 4 missing data bytes are filled with carriage returns, so the imported font begins where
  // the last header says its data ends.
  std::string filled = library[1].substr(0, library[1].size() - 4) + "\r\r\r\r";
  std::string expected = LibraryBytes({library[0], filled, FontBytes("IN", 8)});
  EXPECT_EQ(Library(), expected);
  Quit();
  EXPECT_EQ(Library(), expected);
}

}  // namespace
}  // namespace oxfonts
