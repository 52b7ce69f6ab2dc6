/*
 * Tests WriteOutputFile against real temporary folders. Replacing a file must keep its permission
 * bits, and when the name is a symbolic link the write must go through to the target rather than
 * replace the link. A failed write must leave the folder listing and the old contents as they
 * were, and must report "cannot write" with the path. The failures tested are a file-size cap
 * standing in for a full disk, a folder at the name, and a dangling link. Leftover
 * "<name>.oxbanner-N" entries are removed only when they are plain files that no other process
 * holds locked.
 */
#include "tools/oxbanner/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/host_file.h"
#include "tools/oxbanner/test_files.h"

namespace oxbanner {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeCap;
using testing::ReadAll;
using testing::TempFolder;
using testing::WriteAll;

// Masks st_mode with 07777 to drop the file-type bits, so the result compares directly with chmod
// values such as 0640; st starts zeroed, so a failed stat gives 0.
mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(OutputFile, AReplacedFileKeepsItsModeAndItsLink) {
  struct Case {
    const char* what;
    bool exists;
    bool link;  // the name is a link to a file in another folder
    mode_t mode;
  } cases[] = {
      {"a new file", false, false, 0},
      {"a file of mode 640", true, false, 0640},
      {"a read-only file", true, false, 0444},
      {"a link to a file of mode 600", true, true, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir("replace");
    fs::create_directory(dir / "real");
    // With a link, the real file sits in the subfolder "real" and x.ans is the link. That way a
    // temporary left beside the target can be told apart from one left beside the link.
    const fs::path real = c.link ? dir / "real" / "x.ans" : dir / "x.ans";
    if (c.exists) {
      WriteAll(real, "old");
      // The mode is set after writing "old", so the 0444 case checks that even a read-only file
      // gets replaced.
      chmod(real.c_str(), c.mode);
    }
    if (c.link) fs::create_symlink(real, dir / "x.ans");
    std::string error;
    ASSERT_TRUE(WriteOutputFile(dir / "x.ans", "new", error)) << error;
    EXPECT_EQ(ReadAll(dir / "x.ans"), "new");
    // The write follows a link rather than swapping it for a regular file, so the name stays a
    // link exactly when it was one.
    EXPECT_EQ(fs::is_symlink(dir / "x.ans"), c.link);
    if (c.exists) {
      EXPECT_EQ(ModeOf(real), c.mode);
    }
    // No temporary is left, here or beside the file the link points to.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"real", "x.ans"}));
    EXPECT_EQ(fs::exists(dir / "real" / "x.ans"), c.link);
    // The subfolder holds only the link's target, or nothing when there is no link; a temporary
    // made beside the target would raise this count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()),
              c.link ? 1 : 0);
  }
}

TEST(OutputFile, AFailedWriteLeavesTheFileAsItWasAndNoTemporary) {
  // The content is twice the cap, so a write under the cap fails partway through, as on a full
  // disk.
  constexpr rlim_t kCap = 4096;
  const std::string big(2 * kCap, 'x');
  struct Case {
    const char* what;
    void (*plant)(const TempFolder& dir);  // what stands at x.ans before the write
    bool capped;
  } cases[] = {
      {"a full disk, no file before", [](const TempFolder&) {}, true},
      {"a full disk, a file before", [](const TempFolder& d) { WriteAll(d / "x.ans", "old"); },
       true},
      {"a folder at the name", [](const TempFolder& d) { fs::create_directory(d / "x.ans"); },
       false},
      {"a dangling link at the name",
       [](const TempFolder& d) { fs::create_symlink(d / "nowhere", d / "x.ans"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir("failed");
    c.plant(dir);
    // Whatever the folder listing and ReadAll show before the write, they must show the same after
    // it.
    const std::vector<std::string> before = dir.names();
    const std::string old = ReadAll(dir / "x.ans");
    std::string error;
    {
      // The cap lives only inside this block, so the checks below run without it.
      std::optional<FileSizeCap> cap;
      if (c.capped) cap.emplace(kCap);
      EXPECT_FALSE(WriteOutputFile(dir / "x.ans", big, error));
    }
    // The message names the path the caller passed, not a temporary's name.
    EXPECT_EQ(error, "cannot write " + (dir / "x.ans").string());
    EXPECT_EQ(dir.names(), before);
    EXPECT_EQ(ReadAll(dir / "x.ans"), old);
  }
}

// Of the five ".oxbanner-" entries, only x.ans.oxbanner-1 may go. It is an unlocked plain file
// named after this target. The locked one, the link, the folder and y.ans's temporary all stay.
TEST(OutputFile, TemporariesOfKilledRunsGoThoseInUseStay) {
  TempFolder dir("stale");
  WriteAll(dir / "victim", "precious");
  WriteAll(dir / "x.ans.oxbanner-1", "killed run");
  WriteAll(dir / "x.ans.oxbanner-2", "run in progress");
  WriteAll(dir / "y.ans.oxbanner-3", "another file's");
  // A link under a temporary's name must be neither followed nor removed, or "victim" would be
  // overwritten or lost.
  fs::create_symlink(dir / "victim", dir / "x.ans.oxbanner-4");
  fs::create_directory(dir / "x.ans.oxbanner-5");
  // The run in progress holds its temporary's lock, as a writing run does.
  const int in_progress = ::open((dir / "x.ans.oxbanner-2").c_str(), O_RDONLY | O_CLOEXEC);
  // LOCK_NB makes the test fail at once if the lock cannot be taken, instead of hanging.
  ASSERT_EQ(::flock(in_progress, LOCK_EX | LOCK_NB), 0);
  std::string error;
  ASSERT_TRUE(WriteOutputFile(dir / "x.ans", "banner", error)) << error;
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"victim", "x.ans", "x.ans.oxbanner-2", "x.ans.oxbanner-4",
                                      "x.ans.oxbanner-5", "y.ans.oxbanner-3"}));
  EXPECT_EQ(ReadAll(dir / "victim"), "precious");
  EXPECT_EQ(ReadAll(dir / "x.ans.oxbanner-2"), "run in progress");
  ::close(in_progress);
}

}  // namespace
}  // namespace oxbanner
