// Names that reach the library or something other than a file, on the real host file system:
// links, linked folders, hard links, pipes, folders, devices, names DOS cannot tell apart, a
// folder that cannot be listed and a link to another file system. Each entry point is run
// against each: nothing is lost, nothing hangs, and the library stays whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "fonts/library/test_fonts.h"
#include "fonts/program.h"
#include "platform/dos/dos.h"
#include "platform/harness/harness.h"

namespace oxfonts {
namespace {

namespace fs = std::filesystem;
using testing::FontBytes;
using testing::LibraryBytes;

constexpr char kEnter[] = "\r";
const std::string kLibraryBytes = LibraryBytes({FontBytes("ALPHA", 40), FontBytes("BRAVO", 40)});
const std::string kOtherBytes = LibraryBytes({FontBytes("OTHER", 40)});

// A folder on another file system than `near`, for links that cross file systems; empty when
// this machine has none to offer.
fs::path FarFolder(const fs::path& near) {
  struct stat here {};
  if (::stat(near.c_str(), &here) != 0) return {};
  for (const fs::path& candidate :
       {fs::path("/dev/shm"), fs::path("/tmp"), fs::path("/var/tmp"), fs::current_path()}) {
    struct stat there {};
    if (::stat(candidate.c_str(), &there) != 0 || there.st_dev == here.st_dev) continue;
    std::error_code ec;
    fs::path folder = candidate / ("oxfonts-far-" + near.filename().string());
    if (fs::create_directory(folder, ec)) return folder;
  }
  return {};
}

enum class Name {
  kLinkToLibrary,   // ALIAS.OXF -> L.OXF
  kLinkedFolder,    // DD -> . (DD\L.OXF)
  kHardLink,        // ALIAS.OXF, a second name of L.OXF
  kPipe,            // ALIAS.OXF is a FIFO
  kFolder,          // ALIAS.OXF is a folder
  kDevice,          // ALIAS.OXF -> /dev/null
  kCaseTwins,       // Alias.oxf and alias.OXF
  kUnlistedFolder,  // alias.oxf, in a folder that cannot be listed
  kFarLink,         // ALIAS.OXF -> a file on another file system
};

struct Fixture {
  pc::Harness h;
  fs::path far;
  ~Fixture() {
    std::error_code ec;
    if (!far.empty()) fs::remove_all(far, ec);
  }
  // Makes the name; false (with a message) when this machine cannot.
  bool make(Name n, const std::string& other_bytes) {
    const fs::path alias = h.root() / "ALIAS.OXF";
    switch (n) {
      case Name::kLinkToLibrary:
        fs::create_symlink("L.OXF", alias);
        return true;
      case Name::kLinkedFolder:
        fs::create_directory_symlink(".", h.root() / "DD");
        return true;
      case Name::kHardLink:
        fs::create_hard_link(h.root() / "L.OXF", alias);
        return true;
      case Name::kPipe:
        return ::mkfifo(alias.c_str(), 0644) == 0;
      case Name::kFolder:
        return fs::create_directory(alias);
      case Name::kDevice:
        fs::create_symlink("/dev/null", alias);
        return true;
      case Name::kCaseTwins:
        h.writeFile("Alias.oxf", other_bytes);
        h.writeFile("alias.OXF", other_bytes);
        return true;
      case Name::kUnlistedFolder:
        h.writeFile("alias.oxf", other_bytes);
        h.machine().dos().failFolderReads(pc::dos_error::kAccessDenied);
        return true;
      case Name::kFarLink:
        far = FarFolder(h.root());
        if (far.empty()) return false;
        std::ofstream(far / "far.oxf", std::ios::binary) << other_bytes;
        fs::create_symlink(far / "far.oxf", alias);
        return true;
    }
    return false;
  }
  // What the alias names now, as bytes; "(not a file)" for anything else.
  std::string aliasBytes(Name n) const {
    if (n == Name::kCaseTwins) return h.readFile("Alias.oxf") + "|" + h.readFile("alias.OXF");
    if (n == Name::kUnlistedFolder) return h.readFile("alias.oxf");
    if (!fs::is_regular_file(h.root() / "ALIAS.OXF")) return "(not a file)";
    return h.readFile("ALIAS.OXF");
  }
};

std::string TypedName(Name n) {
  return n == Name::kLinkedFolder ? "dd\\l" : "alias";
}

struct Case {
  Name name;
  std::string message;  // the message row after the name is typed (and Y where asked)
  bool ask = false;     // "File already exists.  Overwrite" comes first
  std::string alias;    // the alias's bytes at the end ("" where it is the library itself)
};

void RunCase(const Case& c, const std::function<void(Fixture&)>& act, const std::string& library,
             const std::string& other_bytes) {
  Fixture f;
  f.h.writeFile("L.OXF", kLibraryBytes);
  if (!f.make(c.name, other_bytes)) {
    GTEST_SKIP() << "no folder on another file system to link to";
  }
  f.h.start(oxfontsProgram(), "l");
  act(f);
  if (c.ask) {
    EXPECT_NE(f.h.row(24).find("File already exists.  Overwrite"), std::string::npos);
    f.h.type("y");
  }
  EXPECT_EQ(f.h.row(24).substr(0, c.message.size()), c.message) << f.h.screen();
  if (f.h.row(24).find("[ENTER]") != std::string::npos) f.h.type(kEnter);
  f.h.type("q");
  EXPECT_FALSE(f.h.running());
  EXPECT_EQ(f.h.readFile("L.OXF"), library);
  if (!c.alias.empty()) {
    EXPECT_EQ(f.aliasBytes(c.name), c.alias);
  }
  for (const fs::path& p : fs::directory_iterator(f.h.root())) {
    EXPECT_FALSE(p.filename().string().ends_with(".$$$")) << p;
  }
}

const std::string kCannotExport = "Export file cannot be L.OXF";
const std::string kCannotImport = "Import file cannot be L.OXF";
const std::string kFault = "Fault writing file.  Press [ENTER]";
const std::string kPrompt = "Command:";
const std::string kNotAFile = "(not a file)";

TEST(OtherNames, ExportRefusesTheLibraryAndWritesNoFileThatIsNotOne) {
  const std::string exported = LibraryBytes({FontBytes("ALPHA", 40)});
  const std::string twins = kOtherBytes + "|" + kOtherBytes;
  const Case cases[] = {
      {Name::kLinkToLibrary, kCannotExport},     {Name::kLinkedFolder, kCannotExport},
      {Name::kHardLink, kCannotExport},          {Name::kPipe, kFault, true, kNotAFile},
      {Name::kFolder, kFault, true, kNotAFile},  {Name::kDevice, kFault, true, kNotAFile},
      {Name::kCaseTwins, kFault, true, twins},   {Name::kUnlistedFolder, kFault, true, kOtherBytes},
      {Name::kFarLink, kPrompt, true, exported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.name));
    RunCase(
        c,
        [&](Fixture& f) {
          f.h.type("ea");
          f.h.type(TypedName(c.name));
          f.h.type(kEnter);
        },
        kLibraryBytes, kOtherBytes);
  }
  EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
}

TEST(OtherNames, ImportRefusesTheLibraryAndReadsNoFileThatIsNotOne) {
  const std::string grown =
      LibraryBytes({FontBytes("ALPHA", 40), FontBytes("BRAVO", 40), FontBytes("OTHER", 40)});
  const Case cases[] = {
      {Name::kLinkToLibrary, kCannotImport},
      {Name::kLinkedFolder, kCannotImport},
      {Name::kHardLink, kCannotImport},
      {Name::kPipe, kPrompt},
      {Name::kFolder, kPrompt},
      {Name::kDevice, kPrompt},
      {Name::kCaseTwins, kPrompt},
      {Name::kUnlistedFolder, kPrompt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.name));
    RunCase(
        c,
        [&](Fixture& f) {
          f.h.type("i");
          f.h.type(TypedName(c.name));
          f.h.type(kEnter);
        },
        kLibraryBytes, kOtherBytes);
  }
  RunCase(
      {Name::kFarLink, kPrompt},
      [](Fixture& f) {
        f.h.type("ialias");
        f.h.type(kEnter);
      },
      grown, kOtherBytes);
}

// The library named by each: opened (and saved through the name) or refused at once.
TEST(OtherNames, LibraryUnderEachNameIsSavedThroughItOrRefused) {
  const std::string one_left = LibraryBytes({FontBytes("BRAVO", 40)});
  struct LibraryCase {
    Name name;
    std::string screen;   // what the start shows
    std::string library;  // L.OXF at the end
    std::string alias;
  } cases[] = {
      {Name::kLinkToLibrary, kPrompt, one_left, one_left},
      {Name::kLinkedFolder, kPrompt, one_left, ""},
      // Replaced in one step, the name gets the new file; the library's other names keep the
      // old one.
      {Name::kHardLink, kPrompt, kLibraryBytes, one_left},
      {Name::kPipe, "Unable to open file ALIAS.OXF", kLibraryBytes, kNotAFile},
      {Name::kFolder, "Unable to open file ALIAS.OXF", kLibraryBytes, kNotAFile},
      {Name::kDevice, "Unable to open file ALIAS.OXF", kLibraryBytes, kNotAFile},
      {Name::kCaseTwins, "Unable to open file ALIAS.OXF", kLibraryBytes, ""},
      {Name::kUnlistedFolder, "Unable to open file ALIAS.OXF", kLibraryBytes, ""},
      {Name::kFarLink, kPrompt, kLibraryBytes, LibraryBytes({})},
  };
  for (const LibraryCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.name));
    Fixture f;
    f.h.writeFile("L.OXF", kLibraryBytes);
    // The far library holds the same fonts as L.OXF, so one deletion leaves one font there.
    if (!f.make(c.name,
                c.name == Name::kFarLink ? LibraryBytes({FontBytes("BRAVO", 40)}) : kOtherBytes)) {
      GTEST_SKIP() << "no folder on another file system to link to";
    }
    f.h.start(oxfontsProgram(), TypedName(c.name));
    EXPECT_NE(f.h.screen().find(c.screen), std::string::npos) << f.h.screen();
    if (c.screen == kPrompt) {
      f.h.type("da");  // delete the first font
      f.h.type("y");
      f.h.type("q");
      EXPECT_EQ(f.h.exitCode(), 0) << f.h.screen();
    } else {
      EXPECT_FALSE(f.h.running());
      EXPECT_FALSE(f.h.reportedFailure().empty());
    }
    EXPECT_FALSE(f.h.running());
    EXPECT_EQ(f.h.readFile("L.OXF"), c.library);
    if (!c.alias.empty()) {
      EXPECT_EQ(f.aliasBytes(c.name), c.alias);
    }
    if (c.name == Name::kLinkToLibrary || c.name == Name::kFarLink) {
      EXPECT_TRUE(fs::is_symlink(f.h.root() / "ALIAS.OXF"));
    }
  }
}

// A pipe where the rewrite's temporary file goes: the save fails with the program's message,
// the pipe stays, and the library is as it was.
TEST(OtherNames, PipeAtTheTemporaryFileFailsTheSaveWithoutWaiting) {
  Fixture f;
  f.h.writeFile("L.OXF", kLibraryBytes);
  ASSERT_EQ(::mkfifo((f.h.root() / "OXFONTS.$$$").c_str(), 0644), 0);
  f.h.start(oxfontsProgram(), "l");
  f.h.type("da");
  f.h.type("y");
  EXPECT_NE(f.h.screen().find("Error accessing temporary fonts file"), std::string::npos)
      << f.h.screen();
  f.h.type(kEnter);
  f.h.type("q");
  EXPECT_EQ(f.h.readFile("L.OXF"), kLibraryBytes);
  EXPECT_EQ(fs::status(f.h.root() / "OXFONTS.$$$").type(), fs::file_type::fifo);
}

}  // namespace
}  // namespace oxfonts
