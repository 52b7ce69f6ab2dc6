/*
 * Drives a machine from a test by running its program on a second thread and passing one turn back
 * and forth through `mutex_`, `cv_` and `program_turn_`, so only one side runs at a time. `start`
 * spawns the thread and blocks until the program first yields. The program yields in `idle` when
 * it waits for anything but a delay, and `state_` becomes `kWaiting`. Each key or time step calls
 * `run`, which hands the turn back and blocks until the program yields again or ends. The
 * destructor sets `shutting_down_`, so a waiting program throws out of `idle` and its thread can
 * be joined. The screen readers turn 1-based rows and columns into the video's 0-based cells.
 */
#include "platform/harness/harness.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/core/cp437.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/timer.h"
#include "platform/devices/video.h"
#include "platform/dos/dos.h"

namespace pc {
namespace {

// `mkdtemp` replaces the trailing `XXXXXX` in place and creates the folder, so the changed pattern
// is the new path; a failure throws before the machine is built.
std::filesystem::path makeTemporaryRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "oxpc-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for drive C:");
  return pattern;
}

// The config is taken by value, so the caller's copy keeps its empty `drive_c`.
MachineConfig withRoot(MachineConfig config, const std::filesystem::path& root) {
  config.drive_c = root;
  return config;
}

}  // namespace

// `root_` and `own_root_` are declared before `machine_`, so they are set first and `withRoot` can
// read `root_`; `own_root_` marks the one case the destructor deletes the folder.
Harness::Harness(MachineConfig config)
    : root_(config.drive_c.empty() ? makeTemporaryRoot() : config.drive_c),
      own_root_(config.drive_c.empty()),
      machine_(withRoot(config, root_)) {
  // Without this, the program's waits would not reach `Harness::idle` and no turns would be handed
  // over.
  machine_.setHost(this);
}

Harness::~Harness() {
  // If the program is waiting, it gets the turn with `shutting_down_` set, so `idle` throws and
  // `programThread` ends; the wait for `kEnded` holds the destructor until then, and the join
  // happens outside the lock.
  if (thread_.joinable()) {
    {
      std::unique_lock lock(mutex_);
      shutting_down_ = true;
      program_turn_ = true;
      cv_.notify_all();
      cv_.wait(lock, [&] { return state_ == State::kEnded; });
    }
    thread_.join();
  }
  if (own_root_) {
    std::error_code ec;
    // The `error_code` form keeps a failed cleanup from throwing out of the destructor.
    std::filesystem::remove_all(root_, ec);
  }
}

void Harness::writeFile(const std::string& name, std::string_view bytes) {
  const auto path = root_ / name;
  // Creates intermediate folders, so a name such as `SUB/A.TXT` works on a fresh drive.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Harness::readFile(const std::string& name) const {
  std::ifstream in(root_ / name, std::ios::binary);
  std::ostringstream s;
  // A missing file yields an empty string rather than an error.
  s << in.rdbuf();
  return s.str();
}

bool Harness::fileExists(const std::string& name) const {
  return std::filesystem::exists(root_ / name);
}

void Harness::start(const Program& program, std::string_view tail) {
  // A waiting program must end first; a thread that already ended is joined here, because
  // assigning over a joinable `std::thread` terminates.
  if (state_ == State::kWaiting) throw std::logic_error("a program is still running");
  if (thread_.joinable()) thread_.join();
  machine_.addProgram(program);
  exit_code_.reset();
  resident_ = false;
  failure_.clear();
  reported_failure_.clear();
  std::unique_lock lock(mutex_);
  // The turn is given before the thread exists, so its first wait passes at once; `start` then
  // blocks until the program yields or ends.
  state_ = State::kRunning;
  program_turn_ = true;
  thread_ = std::thread(&Harness::programThread, this, program, std::string(tail));
  cv_.wait(lock, [&] { return !program_turn_; });
}

void Harness::programThread(Program program, std::string tail) {
  {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return program_turn_; });
  }
  try {
    const ExitStatus status = machine_.exec(program, tail);
    // When the program could not be started, only `failure_` is set and `exitCode()` stays empty.
    if (status.dos_error) {
      failure_ = "not enough memory to start the program";
    } else {
      exit_code_ = status.code;
      resident_ = status.resident;
      reported_failure_ = status.failure;
    }
  } catch (const MachineHalted& h) {
    failure_ = h.why;
  } catch (const std::exception& e) {
    failure_ = e.what();
  }
  // The results are written before the lock is taken; clearing the turn with `kEnded` wakes
  // `start`, `resumeProgram` or the destructor.
  std::unique_lock lock(mutex_);
  state_ = State::kEnded;
  program_turn_ = false;
  cv_.notify_all();
}

void Harness::idle(Machine& m, Wait why, uint64_t deadline_ns) {
  // Delays, and calls from any thread but the program's, use the default host wait; only the
  // program's waits for input hand the turn to the harness.
  if (why == Wait::kDelay || std::this_thread::get_id() != thread_.get_id()) {
    Host::idle(m, why, deadline_ns);
    return;
  }
  std::unique_lock lock(mutex_);
  state_ = State::kWaiting;
  program_turn_ = false;
  cv_.notify_all();
  cv_.wait(lock, [&] { return program_turn_; });
  state_ = State::kRunning;
  // `state_` is already `kRunning` when this throws, so the destructor keeps waiting until
  // `programThread` reaches `kEnded`.
  if (shutting_down_) throw MachineHalted{"the test ended while the program waited"};
}

void Harness::resumeProgram() {
  std::unique_lock lock(mutex_);
  // With no program waiting (none started, or it ended), key and time calls just change the
  // machine.
  if (state_ != State::kWaiting) return;
  program_turn_ = true;
  cv_.notify_all();
  cv_.wait(lock, [&] { return !program_turn_; });
}

void Harness::run() {
  resumeProgram();
}

void Harness::type(std::string_view text) {
  for (char c : text) {
    // Each character gets its own stroke and run, so the program sees the keys one at a time.
    auto stroke = strokeForChar(static_cast<uint8_t>(c));
    if (!stroke) throw std::invalid_argument("no key types this character");
    machine_.keyboard().stroke(*stroke);
    run();
  }
}

void Harness::press(uint8_t scan_code, uint8_t mods) {
  machine_.keyboard().stroke(Stroke{scan_code, false, mods});
  run();
}

void Harness::pressGrey(uint8_t scan_code, uint8_t mods) {
  machine_.keyboard().stroke(greyKey(scan_code, mods));
  run();
}

void Harness::hold(uint8_t scan_code, bool extended) {
  machine_.keyboard().press(scan_code, extended);
  run();
}

void Harness::letGo(uint8_t scan_code, bool extended) {
  machine_.keyboard().release(scan_code, extended);
  run();
}

void Harness::advanceMs(uint64_t ms) {
  machine_.advanceMs(ms);
  run();
}

void Harness::advanceTicks(uint32_t ticks) {
  // Each step moves the clock to the timer's next tick, so `ticks` counts whole timer ticks; the
  // program runs once, after all of them.
  for (uint32_t i = 0; i < ticks; ++i) machine_.advanceTo(machine_.timer().nextTickTime());
  run();
}

std::string Harness::row(int r) const {
  const Video& v = machine_.video();
  std::string out;
  for (int c = 0; c < v.columns(); ++c)
    out += cp437::toUtf8(static_cast<uint8_t>(v.cell(c, r - 1)));
  return out;
}

std::string Harness::screen() const {
  const Video& v = machine_.video();
  std::string out;
  for (int r = 1; r <= v.rows(); ++r) {
    std::string line = row(r);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + '\n';
  }
  return out;
}

uint8_t Harness::charAt(int column, int r) const {
  return static_cast<uint8_t>(machine_.video().cell(column - 1, r - 1));
}

uint8_t Harness::attrAt(int column, int r) const {
  return static_cast<uint8_t>(machine_.video().cell(column - 1, r - 1) >> 8);
}

std::string Harness::attrRow(int r, const std::map<uint8_t, char>& legend) const {
  const Video& v = machine_.video();
  std::string out;
  for (int c = 1; c <= v.columns(); ++c) {
    // With the legend `{07h:'n', 70h:'r'}`, two normal cells then two reverse ones give `"nnrr"`.
    auto it = legend.find(attrAt(c, r));
    out.push_back(it == legend.end() ? '?' : it->second);
  }
  return out;
}

int Harness::cursorColumn() const {
  return machine_.video().cursorColumn() + 1;
}
int Harness::cursorRow() const {
  return machine_.video().cursorRow() + 1;
}
bool Harness::cursorVisible() const {
  return machine_.video().cursorVisible();
}
const std::vector<Tone>& Harness::tones() const {
  return machine_.speaker().tones();
}
std::string Harness::standardOutput() const {
  return machine_.dos().standardOutput();
}

}  // namespace pc
