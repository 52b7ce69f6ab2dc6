// Every DOS call of a save, failed once in turn (an error, or a read or write cut short): the
// executable is the old one or the new one, byte for byte, and no copy is left beside it.
#include "platform/harness/fault_sweep.h"

#include <gtest/gtest.h>

#include "platform/dos/dos.h"
#include "platform/harness/harness.h"
#include "setup/program.h"
#include "tools/mkeditor/editor_image.h"

namespace oxsetup {
namespace {

constexpr const char* kExe = "ORNATEX.EXE";

struct Saved {
  std::string file;
  std::set<std::string> folder;
  std::vector<pc::DosCallRecord> calls;
  size_t path_start = 0;
};

// Turns the keyboard driver off and saves, with `fault` on the save (or recording its calls).
Saved saveWith(const std::string& image, const pc::SweepFault* fault) {
  pc::Harness h;
  h.writeFile(kExe, image);
  h.machine().dos().recordCalls();
  h.start(oxsetupProgram(), "*");
  h.type("\ryn");  // driver off
  Saved s;
  s.path_start = h.machine().dos().recordedCalls().size();
  if (fault) h.machine().dos().inject(fault->fault);
  h.type("qy");
  EXPECT_FALSE(h.running());
  s.calls = h.machine().dos().recordedCalls();
  s.file = h.readFile(kExe);
  s.folder = pc::folderNames(h.root());
  return s;
}

TEST(FaultSweep, SaveLeavesTheOldExecutableOrTheNewOne) {
  // A header that puts the configuration past 64 KiB: the copy takes several pieces.
  mkeditor::EditorSettings settings;
  settings.header_paragraphs = 0x1004;
  const std::vector<uint8_t> bytes = mkeditor::buildEditor(settings).bytes;
  const std::string old_file(bytes.begin(), bytes.end());
  const Saved saved = saveWith(old_file, nullptr);
  ASSERT_NE(saved.file, old_file);
  const std::vector<pc::SweepFault> faults =
      pc::singleFaults(saved.calls, "ORNATEX", saved.path_start);
  ASSERT_GE(faults.size(), 10u);
  for (const pc::SweepFault& f : faults) {
    SCOPED_TRACE(f.label);
    const Saved s = saveWith(old_file, &f);
    EXPECT_TRUE(s.file == old_file || s.file == saved.file) << s.file.size() << " bytes";
    EXPECT_EQ(s.folder, std::set<std::string>{kExe});
  }
}

}  // namespace
}  // namespace oxsetup
