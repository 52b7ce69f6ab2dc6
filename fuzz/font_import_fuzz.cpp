// A font file imported into a library: OXFONTS opens a sound library of its own, imports the
// file, views every font and quits. The input is the file imported.
//
// Invariants:
// - the import never changes the imported file, nor the fonts the library held: they stay the
//   library's first bytes;
// - the library after the import is settled as after any session (fuzz/oxfonts_session.h): the
//   next session opens it without a scan, asks nothing and leaves it as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "fuzz/oxfonts_session.h"
#include "fuzz/scripted_run.h"
#include "fuzz/seed_fonts.h"

namespace {

constexpr char kImportName[] = "IMPORT.OXF";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string library = fuzz::SeedLibrary();
  const std::string_view imported = fuzz::AsText(data, size);
  fuzz::EmptyDriveFolder();
  fuzz::WriteDriveFile(fuzz::kLibraryName, library);
  fuzz::WriteDriveFile(kImportName, imported);

  pc::Machine machine(fuzz::DriveConfig());
  const fuzz::OxfontsSession session = fuzz::RunOxfonts(machine, kImportName);
  FUZZ_CHECK(session.imported);
  FUZZ_CHECK(!session.scanned);
  FUZZ_CHECK(fuzz::ReadDriveFile(kImportName) == imported);
  FUZZ_CHECK(fuzz::ReadDriveFile(fuzz::kLibraryName).compare(0, library.size(), library) == 0);
  fuzz::CheckSettled(machine, session);
  return 0;
}
