// Every DOS call on the paths that write a file, failed once in turn (an error, or a read or
// write cut short): the file is always the old one or the new one, byte for byte, and no
// temporary file is left beside it.
#include "platform/harness/fault_sweep.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "fonts/library/test_fonts.h"
#include "fonts/program.h"
#include "platform/dos/dos.h"
#include "platform/harness/harness.h"

namespace oxfonts {
namespace {

using testing::FontBytes;
using testing::LibraryBytes;

const std::string kLibrary = "OXFONTS.OXF";

struct Path {
  const char* name;
  std::map<std::string, std::string> files;  // what the folder holds at the start
  std::string watched;                       // the file that must be old or new
  std::string old_bytes, new_bytes;
  std::function<void(pc::Harness&)> act;  // the keys that take the path
};

// Each piece typed once the program waits again.
void Keys(pc::Harness& h, std::initializer_list<const char*> pieces) {
  for (const char* piece : pieces) h.type(piece);
}

// Answers what the program waits on after a failure, so that it cleans up after itself.
void Settle(pc::Harness& h) {
  for (int i = 0; i < 4 && h.running() && h.screen().find("[ENTER]") != std::string::npos; ++i) {
    h.type("\r");
  }
}

struct Recorded {
  std::vector<pc::DosCallRecord> calls;
  size_t path_start = 0;  // the first call of the path, after the program's start
};

// Runs the path with `fault` (or records its calls when there is none).
Recorded Run(const Path& p, const pc::SweepFault* fault) {
  pc::Harness h;
  std::set<std::string> names;
  for (const auto& [name, bytes] : p.files) {
    h.writeFile(name, bytes);
    names.insert(name);
  }
  if (fault) {
    h.machine().dos().inject(fault->fault);
  } else {
    h.machine().dos().recordCalls();
  }
  Recorded recorded;
  h.start(oxfontsProgram());
  recorded.path_start = h.machine().dos().recordedCalls().size();
  p.act(h);
  recorded.calls = h.machine().dos().recordedCalls();
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const std::string now = h.fileExists(p.watched) ? h.readFile(p.watched) : "(none)";
    EXPECT_TRUE(now == p.old_bytes || now == p.new_bytes) << now.size() << " bytes";
    EXPECT_EQ(pc::folderNames(h.root()), names);
  };
  Settle(h);
  check("after the path");
  if (!fault) {
    EXPECT_TRUE(h.readFile(p.watched) == p.new_bytes) << "the path without a fault:\n"
                                                      << h.screen();
  }
  if (h.running()) h.type("q");
  Settle(h);
  if (h.running()) h.type("q");
  check("after the run");
  return recorded;
}

void Sweep(const Path& p) {
  SCOPED_TRACE(p.name);
  const Recorded path = Run(p, nullptr);
  const std::vector<pc::SweepFault> faults = pc::singleFaults(path.calls, "", path.path_start);
  ASSERT_GT(faults.size(), 10u);
  for (const pc::SweepFault& f : faults) {
    SCOPED_TRACE(f.label);
    Run(p, &f);
    if (::testing::Test::HasFailure()) return;  // one failing point tells the story
  }
}

// CHARLIE is copied in more than one piece.
const std::vector<std::string> kFonts = {FontBytes("ALPHA", 300), FontBytes("BRAVO", 376),
                                         FontBytes("CHARLIE", 6000)};

TEST(FaultSweep, RewriteLeavesTheOldLibraryOrTheNewOne) {
  Sweep({"rewrite",
         {{kLibrary, LibraryBytes(kFonts)}},
         kLibrary,
         LibraryBytes(kFonts),
         LibraryBytes({kFonts[0], kFonts[2]}),
         [](pc::Harness& h) {
           Keys(h, {"d", "b", "y"});
         }});
}

TEST(FaultSweep, ExportLeavesTheOldFileOrTheNewOne) {
  Sweep({"export",
         {{kLibrary, LibraryBytes(kFonts)}, {"OUT.OXF", "old bytes"}},
         "OUT.OXF",
         "old bytes",
         LibraryBytes({kFonts[0]}),
         [](pc::Harness& h) {
           Keys(h, {"e", "a", "out\r", "y"});
         }});
}

TEST(FaultSweep, ImportLeavesTheOldLibraryOrTheNewOne) {
  const std::string in = FontBytes("DELTA", 6000);
  Sweep({"import",
         {{kLibrary, LibraryBytes(kFonts)}, {"IN.OXF", LibraryBytes({in})}},
         kLibrary,
         LibraryBytes(kFonts),
         LibraryBytes({kFonts[0], kFonts[1], kFonts[2], in}),
         [](pc::Harness& h) {
           Keys(h, {"i", "in\r"});
         }});
}

// The folder read that finds the library's host name (in lower case here) fails during the
// final rename: the new library must not be saved under an upper-case copy of the name while
// the run reports success. The run stops, and the old library is the only file left.
TEST(FaultSweep, FolderReadFailingAtTheFinalRenameSavesNoCopyUnderAnotherName) {
  pc::Harness h;
  const std::string old_bytes = LibraryBytes(kFonts);
  h.writeFile("lib.oxf", old_bytes);
  h.machine().dos().inject({.function = pc::dos_fn::kRename,
                            .error = pc::dos_error::kGeneralFailure,
                            .folder_reads = true});
  h.start(oxfontsProgram(), "lib");
  Keys(h, {"d", "b", "y"});
  Settle(h);
  if (h.running()) h.type("q");
  EXPECT_FALSE(h.running());
  EXPECT_FALSE(h.reportedFailure().empty());
  EXPECT_NE(h.screen().find("File access fault accessing LIB.OXF"), std::string::npos)
      << h.screen();
  EXPECT_EQ(pc::folderNames(h.root()), std::set<std::string>{"lib.oxf"});
  EXPECT_EQ(h.readFile("lib.oxf"), old_bytes);
}

}  // namespace
}  // namespace oxfonts
