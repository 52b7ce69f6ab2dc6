/*
 * Runs the whole program on a simulated DOS, starting from a library of three fonts on disk.
 * Deleting BRAVO sets the changed flag and forces a rewrite, and each test then compares the file
 * bytes. Injected DOS faults check three outcomes: a failed temporary file leaves the library as
 * it was and the change pending, a DOS error while writing ends the run, and a failed rename is
 * fatal. Other tests cover the replace step, stale or linked temporary files, libraries in other
 * folders or drives, a library named like the temporary file, and fonts cut short or never
 * written.
 */
#include "fonts/library/rewrite.h"

#include <gtest/gtest.h>

#include "fonts/library/test_fonts.h"
#include "fonts/program.h"
#include "platform/dos.h"
#include "platform/harness.h"

namespace oxfonts {
namespace {

using testing::FailCall;
using testing::FontBytes;
using testing::LibraryBytes;
using testing::ShortTransfer;

const std::string kLibrary = "OXFONTS.OXF";
constexpr char kEnter[] = "\r";

// `before` is the library written at start; `after` is what every successful rewrite after
// deleting BRAVO must produce: ALPHA and CHARLIE in that order.
class Rewrite : public ::testing::Test {
 protected:
  Rewrite() {
    fonts = {FontBytes("ALPHA", 8), FontBytes("BRAVO", 12), FontBytes("CHARLIE", 4)};
    before = LibraryBytes(fonts);
    after = LibraryBytes({fonts[0], fonts[2]});
    h.writeFile(kLibrary, before);
  }
  void Start() { h.start(oxfontsProgram()); }
  // Confirming the deletion is what triggers the rewrite, so the library on disk is expected to
  // have changed as soon as this returns.
  void DeleteBravo() {
    h.type("d");
    h.type("b");
    h.type("y");
  }
  void Inject(pc::DosFault fault) { h.machine().dos().inject(std::move(fault)); }
  std::string Library() const { return h.readFile(kLibrary); }
  pc::Harness h;
  std::vector<std::string> fonts;
  std::string before, after;
};

// Each case gets a fresh harness, so an injected fault never carries into the next case. The
// failed rewrite must leave the library byte for byte as it was. It must keep BRAVO deleted in
// memory with the changed flag still set, so that quitting rewrites the library successfully.
TEST_F(Rewrite, TempFileFailuresLeaveTheLibraryAndRetryLater) {
  struct Case {
    const char* name;
    pc::DosFault fault;
  } cases[] = {
      {"create", FailCall(pc::dos_fn::kCreate, "$$$", pc::dos_error::kAccessDenied)},
      {"short write", ShortTransfer(pc::dos_fn::kWrite, "$$$", 100, 1)},
      {"commit", FailCall(pc::dos_fn::kCommit, "", pc::dos_error::kWriteFault)},
      {"close", FailCall(pc::dos_fn::kClose, "$$$", pc::dos_error::kInvalidHandle)},
      // The signature, three headers and a font's two reads pass; the copy's first read fails.
      {"library read", FailCall(pc::dos_fn::kRead, kLibrary, pc::dos_error::kReadFault, 1, 6)},
      // A read that brings less than asked from the middle of the library is no end of it:
      // taken as one, the fonts behind would be lost.
      {"short library read", ShortTransfer(pc::dos_fn::kRead, kLibrary, 100, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::Harness fresh;
    fresh.writeFile(kLibrary, before);
    fresh.machine().dos().inject(c.fault);
    fresh.start(oxfontsProgram());
    fresh.type("d");
    fresh.type("b");
    fresh.type("y");
    // The alarm shows up as at least four 1000 Hz tones, heard before the error screen waits for
    // Enter.
    ASSERT_GE(fresh.tones().size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fresh.tones()[i].hz, 1000u);
    EXPECT_EQ(fresh.row(1).substr(0, 38), "Error accessing temporary fonts file. ");
    EXPECT_EQ(fresh.row(3).substr(0, 61),
              "Changes to current font have not been saved.   Press [ENTER] ");
    EXPECT_EQ(fresh.readFile(kLibrary), before);
    fresh.type(kEnter);
    // The temporary file is removed only once Enter is pressed, after the message.
    EXPECT_FALSE(fresh.fileExists("OXFONTS.$$$"));
    EXPECT_EQ(fresh.row(7).substr(0, 14), "   B:  CHARLIE");  // still deleted in memory
    fresh.type("q");                                          // the changed flag is still set
    EXPECT_FALSE(fresh.running());
    EXPECT_EQ(fresh.readFile(kLibrary), after);
  }
}

// A write that fails with a DOS error, unlike a short one, ends the run. The exit code is the
// injected error; the library stays as it was and no temporary file is left.
TEST_F(Rewrite, DosErrorWritingTheTempFileEndsTheRunAndKeepsTheLibrary) {
  Inject(FailCall(pc::dos_fn::kWrite, "$$$", pc::dos_error::kDiskFull));
  Start();
  DeleteBravo();
  EXPECT_FALSE(h.running());
  EXPECT_EQ(h.exitCode(), pc::dos_error::kDiskFull);
  EXPECT_EQ(h.standardOutput(), " \bRuntime error 39 during a block transfer.\r\n");
  EXPECT_EQ(h.reportedFailure(), "Runtime error 39 during a block transfer");
  EXPECT_EQ(Library(), before);
  EXPECT_FALSE(h.fileExists("OXFONTS.$$$"));
}

// The create fault repeats, so the rewrite at quit fails too. DOS still sees a normal exit, but
// the harness records that the changes were lost.
TEST_F(Rewrite, ARewriteThatFailsAtQuitTellsTheHostTheChangesAreLost) {
  Inject(FailCall(pc::dos_fn::kCreate, "$$$", pc::dos_error::kAccessDenied, -1));
  Start();
  DeleteBravo();
  h.type(kEnter);
  h.type("q");
  EXPECT_EQ(h.row(3).substr(0, 44), "Changes to current font have not been saved.");
  h.type(kEnter);
  EXPECT_FALSE(h.running());
  EXPECT_EQ(h.exitCode(), 0) << "DOS sees the program end as before";
  EXPECT_EQ(h.reportedFailure(),
            "the library could not be rewritten at the end: changes not saved");
  EXPECT_EQ(Library(), before);
}

// Deleting the library fails here, yet the rewrite succeeds: the new file takes the old name in
// one replacing rename, with no delete first.
TEST_F(Rewrite, ReplacesTheLibraryWithoutEverDeletingIt) {
  // Deleting the library (and renaming onto a free name) would leave a moment without one.
  Inject(FailCall(pc::dos_fn::kDelete, "OXFONTS.OXF", pc::dos_error::kAccessDenied, -1));
  Start();
  DeleteBravo();
  EXPECT_EQ(Library(), after);
  EXPECT_FALSE(h.fileExists("OXFONTS.$$$"));
  h.type("q");
  EXPECT_EQ(h.exitCode(), 0);
}

// The rename fails after the temporary file is complete. The run aborts with the file access
// message, the old library is still whole, and the temporary file is gone.
TEST_F(Rewrite, FailedReplaceIsFatalButKeepsTheOldLibrary) {
  Inject(FailCall(pc::dos_fn::kRename, "", pc::dos_error::kAccessDenied));
  Start();
  DeleteBravo();
  EXPECT_EQ(h.row(1).substr(0, 56), "File access fault accessing OXFONTS.OXF.  Aborting...   ");
  EXPECT_FALSE(h.running());
  EXPECT_EQ(Library(), before);
  EXPECT_FALSE(h.fileExists("OXFONTS.$$$"));
}

// A stale temporary file, whether a plain file or a symbolic link, is removed before the new one
// is created, so the other file is never written. symlink_status is used because exists would
// follow the link.
TEST_F(Rewrite, StaleTempFileIsRemovedAndALinkThereIsNeverWrittenThrough) {
  struct Case {
    const char* name;
    bool link;
  } cases[] = {{"left by an interrupted rewrite", false}, {"a link to another file", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::Harness fresh;
    fresh.writeFile(kLibrary, before);
    std::filesystem::create_directories(fresh.root() / "OTHER");
    fresh.writeFile("OTHER/VICTIM.TXT", "not a library");
    if (c.link) {
      std::filesystem::create_symlink(fresh.root() / "OTHER/VICTIM.TXT",
                                      fresh.root() / "OXFONTS.$$$");
    } else {
      fresh.writeFile("OXFONTS.$$$", before.substr(0, 100));
    }
    fresh.start(oxfontsProgram());
    fresh.type("d");
    fresh.type("b");
    fresh.type("y");
    EXPECT_EQ(fresh.readFile(kLibrary), after);
    EXPECT_FALSE(std::filesystem::is_symlink(fresh.root() / kLibrary));
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(fresh.root() / "OXFONTS.$$$")));
    EXPECT_EQ(fresh.readFile("OTHER/VICTIM.TXT"), "not a library");
    fresh.type("q");
    EXPECT_EQ(fresh.exitCode(), 0);
  }
}

// The library name is a relative link into SHARED. After the rewrite the link must still be a
// link, and the shared file must hold the new bytes with its owner-only permissions unchanged.
TEST_F(Rewrite, LinkedLibraryStaysOneFileWithItsMode) {
  // A library kept in a shared folder and linked from the working folder.
  std::filesystem::create_directories(h.root() / "SHARED");
  h.writeFile("SHARED/FONTS.OXF", before);
  const std::filesystem::path real = h.root() / "SHARED/FONTS.OXF";
  std::filesystem::permissions(
      real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::remove(h.root() / kLibrary);
  std::filesystem::create_symlink("SHARED/FONTS.OXF", h.root() / kLibrary);
  Start();
  DeleteBravo();
  h.type("q");
  EXPECT_EQ(h.exitCode(), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(h.root() / kLibrary));
  EXPECT_EQ(h.readFile("SHARED/FONTS.OXF"), after);
  EXPECT_EQ(std::filesystem::status(real).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_FALSE(h.fileExists("OXFONTS.$$$"));
}

// Declining the deletion leaves the changed flag clear, so no create is ever attempted; a create
// fault on every name still lets the run end with exit code 0.
TEST_F(Rewrite, NothingIsWrittenWhenNothingChanged) {
  Inject(FailCall(pc::dos_fn::kCreate, "", pc::dos_error::kAccessDenied, -1));
  Start();
  h.type("d");
  h.type("a");
  h.type("n");
  h.type("q");
  EXPECT_FALSE(h.running());
  EXPECT_EQ(h.exitCode(), 0);
  EXPECT_EQ(Library(), before);
}

// The library given as art\fnt is rewritten inside ART, and neither folder keeps a temporary file
// afterwards.
TEST_F(Rewrite, LibraryInAnotherFolderIsRewrittenBesideItself) {
  std::filesystem::create_directories(h.root() / "ART");
  h.writeFile("ART/FNT.OXF", before);
  h.start(oxfontsProgram(), "art\\fnt");
  DeleteBravo();
  h.type("q");
  EXPECT_EQ(h.readFile("ART/FNT.OXF"), after);
  EXPECT_FALSE(h.fileExists("OXFONTS.$$$"));
  EXPECT_FALSE(h.fileExists("ART/OXFONTS.$$$"));
}

// Drive D: is mapped to a folder, and the temporary file must be made there: a rename between
// drives is not possible.
TEST_F(Rewrite, LibraryOnAnotherDriveIsRewrittenOnThatDrive) {
  // A temporary file in the current folder could not be renamed onto drive D:.
  std::filesystem::path d = h.root() / "DRIVE_D";
  std::filesystem::create_directories(d);
  h.machine().dos().mapDrive('D', d);
  h.writeFile("DRIVE_D/FNT.OXF", before);
  h.start(oxfontsProgram(), "d:fnt");
  DeleteBravo();
  EXPECT_EQ(h.readFile("DRIVE_D/FNT.OXF"), after);
  h.type("q");
  EXPECT_EQ(h.exitCode(), 0);
  EXPECT_FALSE(h.fileExists("DRIVE_D/OXFONTS.$$$"));
}

// Both spellings name the left-over file, since the true names compare equal. The spare name is
// used instead, and afterwards the folder holds only the rewritten library.
TEST_F(Rewrite, LibraryNamedLikeTheTempFileIsNotOverwrittenByIt) {
  // Opening a left-over OXFONTS.$$$ as the library: creating the temporary file under that
  // name would empty the library before its fonts are copied.
  for (const char* name : {"OXFONTS.$$$", "oxfonts.$$$"}) {
    SCOPED_TRACE(name);
    pc::Harness fresh;
    fresh.writeFile("OXFONTS.$$$", before);
    fresh.start(oxfontsProgram(), name);
    fresh.type("d");
    fresh.type("b");
    fresh.type("y");
    EXPECT_EQ(fresh.readFile("OXFONTS.$$$"), after);
    fresh.type("q");
    EXPECT_EQ(fresh.exitCode(), 0);
    EXPECT_EQ(fresh.readFile("OXFONTS.$$$"), after);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fresh.root()), {}), 1);
  }
}

// The file is cut two bytes short of CHARLIE's declared size. The copy fills the gap with line
// ends, so the library keeps the size its directory claims.
TEST_F(Rewrite, ShortFontIsCopiedAsFarAsItGoesAndFilledUpToItsSize) {
  // The last font's data size claims more bytes than the file holds.
  const std::string cut = fonts[2].substr(0, fonts[2].size() - 2);
  const std::string filled = cut + std::string(2, '\r');
  h.writeFile(kLibrary, before.substr(0, before.size() - 2));
  Start();
  DeleteBravo();
  EXPECT_EQ(Library(), LibraryBytes({fonts[0], filled}));

  // A font moved behind it stays where its header says.
  h.type("m");
  h.type("a");
  h.type("c");
  EXPECT_EQ(Library(), LibraryBytes({filled, fonts[0]}));
  h.type("q");
  pc::Harness again;
  again.writeFile(kLibrary, Library());
  again.start(oxfontsProgram());
  EXPECT_EQ(again.row(6).substr(0, 19), "   A:  CHARLIE     ");
  EXPECT_EQ(again.row(7).substr(0, 19), "   B:  ALPHA       ");
  // Loaded, the filled font needs only its terminator.
  again.type("v");
  again.type("a");
  EXPECT_EQ(again.row(1).substr(0, 54), "Inconsistancy with symbol data buffer size corrected. ");
  again.type(kEnter);
  EXPECT_EQ(again.row(1).substr(0, 27), "VIEWING BLOCK FONT: CHARLIE");
  again.type("\x1b");
}

// ONE is added, but the rewrite that would write it fails, so ONE stays listed in memory with no
// bytes in the file. At the next rewrite its header cannot be read whole, so the copy writes
// nothing for it. ONE leaves the list and TWO moves up to C.
TEST_F(Rewrite, NewFontThatNeverReachedTheFileLeavesTheListAtTheNextRewrite) {
  Start();
  h.type("n");
  h.type("ONE\r");
  h.type("b");
  h.type(kEnter);
  Inject(FailCall(pc::dos_fn::kCreate, "$$$", pc::dos_error::kAccessDenied));
  h.type("n");
  h.type("TWO\r");  // the rewrite that would have written ONE fails
  EXPECT_EQ(h.row(1).substr(0, 38), "Error accessing temporary fonts file. ");
  h.type(kEnter);
  h.type("b");
  h.type(kEnter);
  EXPECT_EQ(h.row(9).substr(0, 14), "   D:  ONE    ");
  EXPECT_EQ(h.row(10).substr(0, 14), "   E:  TWO    ");

  DeleteBravo();  // picking BRAVO writes TWO; ONE is in no file to copy from
  EXPECT_EQ(h.row(8).substr(0, 14), "   C:  TWO    ");
  EXPECT_EQ(h.row(9).substr(0, 14), "              ");
  EXPECT_EQ(Library(), after + Library().substr(after.size()));
  EXPECT_EQ(Library().find(std::string(8, '\r')), std::string::npos);
  h.type("v");
  h.type("c");
  EXPECT_EQ(h.row(1).substr(0, 23), "VIEWING BLOCK FONT: TWO");
  h.type("\x1b");
  h.type("q");
  ASSERT_FALSE(h.running());
  // Reloading the written file lists TWO at C, so the directory and the file agree.
  pc::Harness again;
  again.writeFile(kLibrary, Library());
  again.start(oxfontsProgram());
  EXPECT_EQ(again.row(8).substr(0, 14), "   C:  TWO    ");
  again.type("q");
}

// Saving ONE fails, so ONE never reaches the file. Viewing ONE first writes the edited BEE. That
// rewrite drops ONE, so the program beeps and returns to the main list instead of viewing. The
// library ends at its original size, with no bytes for ONE.
TEST_F(Rewrite, PickingANewFontThatNeverReachedTheFileBeepsAndListsTheRest) {
  Start();
  h.type("n");
  h.type("ONE\r");
  h.type("b");
  h.type(kEnter);
  Inject(FailCall(pc::dos_fn::kCreate, "$$$", pc::dos_error::kAccessDenied));
  h.type("v");
  h.type("a");  // saving ONE first fails; ALPHA is loaded and ONE's changes are gone
  h.type(kEnter);
  h.type("\x1b");
  h.type("r");
  h.type("b");
  h.type("BEE\r");
  EXPECT_EQ(h.row(9).substr(0, 14), "   D:  ONE    ");

  const size_t beeps = h.tones().size();
  h.type("v");
  h.type("d");  // writing BEE finds ONE in no file
  EXPECT_GT(h.tones().size(), beeps);
  EXPECT_EQ(h.row(1).substr(0, 26), "OXFONTS - Ornatex Version ");
  EXPECT_EQ(h.row(7).substr(0, 14), "   B:  BEE    ");
  EXPECT_EQ(h.row(9).substr(0, 14), "              ");
  h.type("q");
  ASSERT_FALSE(h.running());
  EXPECT_EQ(Library().size(), before.size());
}

}  // namespace
}  // namespace oxfonts
