// Runs a program of the virtual PC on the calling thread, the way a fuzz target needs it: no
// second thread and no temporary folder per run. Delays pass at once; every wait for a key is
// answered by a picker that looks at the machine (the screen, mostly) and names the key.
// With OX_FUZZ_SHOW set in the environment, each screen and the key typed go to stderr.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/exit_status.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"

namespace fuzz {

// The character to type next (as the keyboard types it: Enter is 0Dh, Esc 1Bh), or nothing to
// stop the program where it waits.
using KeyPicker = std::function<std::optional<uint8_t>(pc::Machine&)>;

class ScriptedHost : public pc::Host {
 public:
  explicit ScriptedHost(KeyPicker picker) : picker_(std::move(picker)) {}
  void idle(pc::Machine& m, pc::Wait why, uint64_t deadline_ns) override;
  void standardOutput(std::string_view) override {}
  // The program asked for more keys than any session of a fuzz target should take (a file
  // that raises thousands of questions), and was stopped.
  bool gaveUp() const { return gave_up_; }

 private:
  KeyPicker picker_;
  int keys_ = 0;
  bool gave_up_ = false;
};

struct RunResult {
  std::optional<int> exit_code;  // empty when the program was stopped while it waited
  bool resident = false;
  bool gave_up = false;  // stopped after too many keys
};

// Starts `program` in `machine` and runs it to its end. A fault of the machine or any other
// exception is a failed invariant.
RunResult RunProgram(pc::Machine& machine, const pc::Program& program, std::string_view tail,
                     KeyPicker picker);

// The active page as code page 437 bytes, a line end after each row; one row of it (1-based);
// the row of the cursor.
std::string ScreenText(const pc::Machine& machine);
std::string ScreenRow(const pc::Machine& machine, int row);
std::string CursorRow(const pc::Machine& machine);

// A folder for drive C: that lives as long as the fuzz process, emptied before each use.
const std::filesystem::path& DriveFolder();
void EmptyDriveFolder();

// The input's bytes as a string.
inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
