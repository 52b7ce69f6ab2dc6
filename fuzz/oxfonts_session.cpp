/*
 * Plays one whole OXFONTS session through RunProgram, with a key picker that reads the screen at
 * each key wait and records what it saw in an OxfontsSession. The picker tests screens in a fixed
 * order: the repair question, any Y/N on the cursor row, reports that wait for Enter, the import
 * prompt, the font chooser, and then the main command line. The main command line imports once,
 * then views fonts one at a time by letter, then quits. CheckSettled runs a second session after a
 * quit and compares it with the first.
 */
#include "fuzz/oxfonts_session.h"

#include <deque>
#include <fstream>
#include <sstream>

#include "fonts/manager/font_manager.h"
#include "fonts/program.h"
#include "fuzz/check.h"
#include "fuzz/scripted_run.h"

namespace fuzz {

namespace {

constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kEsc = 0x1B;

// Counts the entries on the main screen by looking for "<letter>:" at each entry's row and column,
// stopping at the first entry without it or at kMaxFonts.
int ListedFonts(const pc::Machine& m) {
  int n = 0;
  while (n < oxfonts::kMaxFonts) {
    const std::string row = ScreenRow(m, oxfonts::FontEntryRow(n + 1));
    const size_t at = static_cast<size_t>(oxfonts::FontEntryColumn(n + 1) - 1);
    if (row.compare(at, 2, std::string{static_cast<char>(oxfonts::FontLetter(n + 1)), ':'}) != 0)
      break;
    ++n;
  }
  return n;
}

}  // namespace

OxfontsSession RunOxfonts(pc::Machine& machine, const std::string& import_name) {
  OxfontsSession s;
  // The 1-based number of the next font to view; it rises at each chooser screen, so each listed
  // font is chosen once.
  int next_font = 1;
  bool main_seen = false;
  std::deque<uint8_t> typing;  // keys of a line being typed
  auto pick = [&](pc::Machine& m) -> std::optional<uint8_t> {
    // Queued keys of a name being typed go out one per wait, before the screen is read again.
    if (!typing.empty()) {
      const uint8_t key = typing.front();
      typing.pop_front();
      return key;
    }
    const std::string screen = ScreenText(m);
    auto shows = [&](std::string_view text) { return screen.find(text) != std::string::npos; };
    // Tested before the general Y/N case so that the scan is recorded; the count is read after
    // "Identified " (11 characters) on the cursor row.
    if (shows("Attempt to repair file? (Y/N)")) {
      s.scanned = true;
      const std::string row = CursorRow(m);
      s.identified = std::stoi(row.substr(row.find("Identified ") + 11));
      return 'Y';
    }
    if (CursorRow(m).find("(Y/N)") != std::string::npos) {
      // Questions count only after the main screen has been seen, so start-up questions leave
      // asked false.
      s.asked |= main_seen;
      return 'Y';
    }
    if (shows("Press [ENTER]") || shows("buffer size corrected.")) {
      s.asked |= main_seen;
      return kEnter;
    }
    if (shows("Font File to Import")) {
      // Queues the whole name and Enter, and returns the first key now: for "A.OXF" this types
      // 'A', then '.', 'O', 'X', 'F' and Enter on the next five waits.
      typing.assign(import_name.begin(), import_name.end());
      typing.push_back(kEnter);
      s.imported = true;
      const uint8_t key = typing.front();
      typing.pop_front();
      return key;
    }
    if (shows("Arrows to Choose Font")) return oxfonts::FontLetter(next_font++);
    if (shows("Arrows to Choose - [")) return kEsc;
    if (shows("Command: View")) {
      main_seen = true;
      s.listed = ListedFonts(m);
      // The import comes before any view and is asked for only once.
      if (!import_name.empty() && !s.imported) return 'I';
      // With listed 3, the fonts are viewed as 1, 2 and 3, and the fourth main screen quits.
      if (next_font <= s.listed) return 'V';
      s.quit = true;
      return 'Q';
    }
    return std::nullopt;  // a screen this script does not know: stop here
  };
  const RunResult run = RunProgram(machine, oxfontsProgram(), "", pick);
  // A stopped run has no exit code and passes; only a nonzero exit fails.
  FUZZ_CHECK(run.exit_code.value_or(0) == 0);
  s.repaired =
      ScreenText(machine).find("Rerun program for repairs to take effect.") != std::string::npos;
  // Quit counts only if the program then really ended instead of being stopped at a later screen.
  s.quit &= run.exit_code.has_value();
  return s;
}

std::string ReadDriveFile(const std::string& name) {
  std::ifstream in(DriveFolder() / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteDriveFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(DriveFolder() / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

pc::MachineConfig DriveConfig() {
  pc::MachineConfig config;
  config.drive_c = DriveFolder();
  return config;
}

void CheckSettled(pc::Machine& machine, const OxfontsSession& last) {
  // Only a session that reached Quit left a library to compare.
  if (!last.quit) return;
  const std::string settled = ReadDriveFile(kLibraryName);
  // Runs without an import on the same drive; the library bytes must come out unchanged.
  const OxfontsSession again = RunOxfonts(machine);
  FUZZ_CHECK(!again.scanned);
  FUZZ_CHECK(!again.asked);
  FUZZ_CHECK(again.quit);
  FUZZ_CHECK(again.listed == last.listed);
  FUZZ_CHECK(ReadDriveFile(kLibraryName) == settled);
}

}  // namespace fuzz
