// Whole OXFONTS sessions for the fuzz targets, run on C:\OXFONTS.OXF in the fuzz drive folder:
// every question answered Yes, every report passed with Enter, optionally a file imported
// first, then every listed font viewed in turn (loaded and checked), then Quit.
#pragma once
#include <string>

#include "platform/machine/machine.h"

namespace fuzz {

inline constexpr char kLibraryName[] = "OXFONTS.OXF";

struct OxfontsSession {
  bool scanned = false;   // the header-key scan ran
  int identified = -1;    // headers the scan reported
  bool repaired = false;  // the scan's repair finished
  bool imported = false;  // the import was asked for
  bool quit = false;      // the session got through every font to Quit
  bool asked = false;     // a question or a report came up after the main screen
  int listed = -1;        // fonts on the last main screen
};

// `import_name`, when not empty, is imported at the first main screen.
OxfontsSession RunOxfonts(pc::Machine& machine, const std::string& import_name = "");

// A file of the drive folder, and writing one.
std::string ReadDriveFile(const std::string& name);
void WriteDriveFile(const std::string& name, std::string_view bytes);

// A machine whose drive C: is the fuzz drive folder.
pc::MachineConfig DriveConfig();

// Checks what every session that viewed every font and quit must leave: a settled library
// that the next session opens without a scan, questions or reports, with the same fonts, and
// leaves as it was.
void CheckSettled(pc::Machine& machine, const OxfontsSession& last);

}  // namespace fuzz
