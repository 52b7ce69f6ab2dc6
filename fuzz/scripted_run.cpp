/*
 * Runs a program to its end on the caller's thread with a ScriptedHost as the machine's host.
 * Delays jump the clock to their deadline, and each key wait asks the picker for one character and
 * types it. A picker that names no key, or a run that passes kMaxKeys waits, throws MachineHalted
 * out of exec. RunProgram turns that into a result without an exit code. The screen helpers read
 * the character bytes of the active video page from memory, and the drive folder is one temporary
 * directory for the whole process.
 */
#include "fuzz/scripted_run.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/check.h"
#include "platform/core/keys.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/video.h"

namespace fuzz {

namespace {

// More keys than a scripted session needs but for files that raise a question per few bytes:
// a program still asking after these is stopped.
constexpr int kMaxKeys = 5000;

}  // namespace

void ScriptedHost::idle(pc::Machine& m, pc::Wait why, uint64_t deadline_ns) {
  // Delay waits finish by moving the machine clock to the deadline, so no real time passes; every
  // other wait is taken as a wait for a key.
  if (why == pc::Wait::kDelay) {
    m.advanceTo(deadline_ns);
    return;
  }
  // Every key wait counts; wait number 5001 sets gave_up_ and stops without asking the picker.
  gave_up_ = ++keys_ > kMaxKeys;
  std::optional<uint8_t> key = gave_up_ ? std::nullopt : picker_(m);
  if (std::getenv("OX_FUZZ_SHOW")) {
    std::fprintf(stderr, "%s", ScreenText(m).c_str());
    std::fprintf(stderr, "key %s\n\n", key ? std::to_string(*key).c_str() : "none: stop");
  }
  // Unwinds out of the running program; RunProgram catches it.
  if (!key) throw pc::MachineHalted{"the script has no key for this screen"};
  std::optional<pc::Stroke> stroke = pc::strokeForChar(*key);
  // The picker may only name characters that have a keystroke.
  FUZZ_CHECK(stroke.has_value());
  m.keyboard().stroke(*stroke);
}

RunResult RunProgram(pc::Machine& machine, const pc::Program& program, std::string_view tail,
                     KeyPicker picker) {
  ScriptedHost host(std::move(picker));
  // The host lives in this frame, so it is detached again before returning.
  machine.setHost(&host);
  machine.addProgram(program);
  RunResult result;
  try {
    const pc::ExitStatus status = machine.exec(program, tail);
    FUZZ_CHECK(status.dos_error == 0);
    result.exit_code = status.code;
    result.resident = status.resident;
  } catch (const pc::MachineHalted&) {
    // Tells a stop for too many keys from a stop by the picker; in both cases exit_code stays
    // empty.
    result.gave_up = host.gaveUp();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "\n%s ended with an exception: %s\n", program.name.c_str(), e.what());
    FUZZ_CHECK(!"the program ends without an exception");
  }
  machine.setHost(nullptr);
  return result;
}

std::string ScreenText(const pc::Machine& machine) {
  const pc::Video& v = machine.video();
  const size_t columns = static_cast<size_t>(v.columns());
  const std::vector<uint8_t> cells =
      machine.memory().bytes(v.pageStart(), columns * static_cast<size_t>(v.rows()) * 2);
  std::string text;
  text.reserve(cells.size() / 2 + cells.size() / columns / 2);
  for (size_t i = 0; i < cells.size(); i += 2) {
    text += static_cast<char>(cells[i]);
    if ((i / 2 + 1) % columns == 0) text += '\n';
  }
  return text;
}

std::string ScreenRow(const pc::Machine& machine, int row) {
  const pc::Video& v = machine.video();
  const size_t columns = static_cast<size_t>(v.columns());
  const std::vector<uint8_t> cells = machine.memory().bytes(
      v.pageStart() + static_cast<uint16_t>((row - 1) * columns * 2), columns * 2);
  std::string text;
  for (size_t i = 0; i < cells.size(); i += 2) text += static_cast<char>(cells[i]);
  return text;
}

std::string CursorRow(const pc::Machine& machine) {
  // The video cursor row is 0-based, ScreenRow's is 1-based.
  return ScreenRow(machine, machine.video().cursorRow() + 1);
}

const std::filesystem::path& DriveFolder() {
  // Made once, on the first call; mkdtemp replaces the XXXXXX in place and fails the check if no
  // folder is made.
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "oxfuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) FUZZ_CHECK(!"a folder for drive C: can be made");
    std::filesystem::path made = pattern;
    // Removed when the fuzz process ends normally; a crash leaves it for a look.
    std::atexit([] { std::filesystem::remove_all(DriveFolder()); });
    return made;
  }();
  return folder;
}

void EmptyDriveFolder() {
  // Removes what the folder holds but keeps the folder itself.
  for (const auto& entry : std::filesystem::directory_iterator(DriveFolder())) {
    std::filesystem::remove_all(entry.path());
  }
}

}  // namespace fuzz
