// The scripted test harness: a fresh machine with a drive C: of its own, a program started in
// it, keys typed, time advanced, and the screen, tones, files and exit code read back.
// The program runs on a thread of its own, but only one side runs at a time: the harness waits
// while the program runs and the program waits while the harness does.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/keys.h"
#include "platform/devices/speaker.h"
#include "platform/machine/exit_status.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"

namespace pc {

class Harness : public Host {
 public:
  // drive_c of an empty config gets a fresh temporary folder, removed at the end.
  explicit Harness(MachineConfig config = {});
  ~Harness() override;

  Machine& machine() { return machine_; }
  const std::filesystem::path& root() const { return root_; }

  // Files on drive C:, by host path relative to its folder.
  void writeFile(const std::string& name, std::string_view bytes);
  std::string readFile(const std::string& name) const;
  bool fileExists(const std::string& name) const;

  // Starts a program as the machine's foreground program and runs it until it waits for a
  // key or ends. The program is added to the machine's programs.
  void start(const Program& program, std::string_view tail = "");
  // Runs the program (if one is started and waiting) until it waits for a key again or ends.
  void run();
  bool running() const { return state_ == State::kWaiting; }
  std::optional<int> exitCode() const { return exit_code_; }
  bool stayedResident() const { return resident_; }
  // Why a program ended abnormally (a fault), empty otherwise.
  const std::string& failure() const { return failure_; }
  // Why the program says it failed (Process::exitFailed), empty when it did not.
  const std::string& reportedFailure() const { return reported_failure_; }

  // Keys. Each stroke is followed by run().
  void type(std::string_view text);  // code page 437 characters typed as a US typist would
  void press(uint8_t scan_code, uint8_t mods = 0);       // one key with modifiers held around it
  void pressGrey(uint8_t scan_code, uint8_t mods = 0);   // arrows, Home, End, ... (E0h keys)
  void hold(uint8_t scan_code, bool extended = false);   // key down, nothing released
  void letGo(uint8_t scan_code, bool extended = false);  // key up
  // Time passes (ticks reach the timer hooks); the program runs if it polls the keyboard.
  void advanceMs(uint64_t ms);
  void advanceTicks(uint32_t ticks);

  // The screen as shown: rows of the active page, 1-based rows.
  std::string row(int r) const;               // characters as UTF-8, trailing blanks kept
  std::string screen() const;                 // all rows, trailing blanks removed, '\n' after each
  uint8_t charAt(int column, int row) const;  // 1-based
  uint8_t attrAt(int column, int row) const;
  // Attributes of a row drawn through a legend: each cell's attribute becomes its letter ('?'
  // for one not in the legend).
  std::string attrRow(int r, const std::map<uint8_t, char>& legend) const;
  int cursorColumn() const;  // 1-based
  int cursorRow() const;
  bool cursorVisible() const;
  const std::vector<Tone>& tones() const;
  std::string standardOutput() const;
  using Host::standardOutput;  // the host side of standard output stays the default

  // Host side.
  void idle(Machine& m, Wait why, uint64_t deadline_ns) override;

 private:
  enum class State { kIdle, kRunning, kWaiting, kEnded };
  void resumeProgram();
  void programThread(Program program, std::string tail);

  std::filesystem::path root_;
  bool own_root_ = false;
  Machine machine_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool program_turn_ = false;
  bool shutting_down_ = false;
  State state_ = State::kIdle;
  std::optional<int> exit_code_;
  std::string reported_failure_;
  bool resident_ = false;
  std::string failure_;
};

}  // namespace pc
