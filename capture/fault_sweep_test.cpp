// Every DOS call of a capture, failed once in turn (an error, or a write cut short): the capture
// file is there whole or not at all.
#include "platform/harness/fault_sweep.h"

#include <gtest/gtest.h>

#include "capture/test_fixture.h"

namespace oxcatch::testing {
namespace {

constexpr pc::FarPtr kColourText{0xB800, 0};

struct Capture {
  std::string file;  // the capture's bytes, "" when there is none
  int files = 0;     // capture files in the folder
};

// Installs OXCATCH with `tail`, then captures a busy screen with `fault` (or recording).
Capture captureWith(const char* tail, const pc::SweepFault* fault,
                    std::vector<pc::DosCallRecord>* calls, size_t* path_start) {
  Pc pc;
  pc.m().dos().recordCalls();
  pc.start(tail);
  for (int i = 0; i < 80 * 25; ++i) {
    pc.mem().write16(kColourText + uint16_t(i * 2), cell(char('a' + i % 26), uint8_t(1 + i % 255)));
  }
  if (path_start) *path_start = pc.m().dos().recordedCalls().size();
  if (fault) pc.m().dos().inject(fault->fault);
  pc.pressHotKey();
  if (calls) *calls = pc.m().dos().recordedCalls();
  Capture c;
  for (const std::string& name : pc::folderNames(pc.h.root())) {
    if (!name.starts_with("SCRN")) continue;
    c.file = pc.h.readFile(name);
    ++c.files;
  }
  return c;
}

TEST(FaultSweep, CaptureIsWholeOrAbsent) {
  // The text writers and the header writers each have one format here.
  for (const char* tail : {"/ANSI", "/OX"}) {
    SCOPED_TRACE(tail);
    std::vector<pc::DosCallRecord> calls;
    size_t path_start = 0;
    const Capture whole = captureWith(tail, nullptr, &calls, &path_start);
    ASSERT_FALSE(whole.file.empty());
    const std::vector<pc::SweepFault> faults = pc::singleFaults(calls, "SCRN", path_start);
    ASSERT_GE(faults.size(), 4u);
    for (const pc::SweepFault& f : faults) {
      SCOPED_TRACE(f.label);
      const Capture c = captureWith(tail, &f, nullptr, nullptr);
      EXPECT_TRUE(c.file.empty() || c.file == whole.file) << c.file.size() << " bytes";
      EXPECT_EQ(c.files, c.file.empty() ? 0 : 1);
    }
  }
}

}  // namespace
}  // namespace oxcatch::testing
