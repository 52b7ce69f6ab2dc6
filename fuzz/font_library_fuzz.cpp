// The font library as OXFONTS opens it: the signature, the directory, the header-key scan and its
// repair, each font loaded and checked, and the rewrites that store what the checks mended.
// The input is the library file; each run is a whole session of the program
// (fuzz/oxfonts_session.h).
//
// Invariants:
// - a repaired library reopens without a scan, with as many fonts as the scan identified;
// - after a session that viewed every font and quit, the library is settled: the next session
//   finds nothing to ask or report, lists the same fonts and leaves the file as it was.
#include <cstddef>
#include <cstdint>

#include "fuzz/check.h"
#include "fuzz/oxfonts_session.h"
#include "fuzz/scripted_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EmptyDriveFolder();
  fuzz::WriteDriveFile(fuzz::kLibraryName, fuzz::AsText(data, size));
  // The sessions run one after the other in one PC, as from its DOS prompt.
  pc::Machine machine(fuzz::DriveConfig());
  fuzz::OxfontsSession first = fuzz::RunOxfonts(machine);
  if (first.repaired) {
    const fuzz::OxfontsSession reopened = fuzz::RunOxfonts(machine);
    FUZZ_CHECK(!reopened.scanned);
    FUZZ_CHECK(reopened.listed == first.identified);
    first = reopened;
  }
  fuzz::CheckSettled(machine, first);
  return 0;
}
