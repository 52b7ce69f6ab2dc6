// The virtual PC: memory, interrupt vectors with C++ handlers at far addresses, virtual time
// and the programs it runs. It owns the devices and wires them to its port bus, interrupt
// controller, processor and clock; the devices know only those. A machine is an object: a
// test builds a fresh one.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/memory.h"
#include "platform/port_bus.h"
#include "platform/processor.h"

namespace pc {

class Dos;
class InterruptController;
class Keyboard;
class Machine;
class Process;
class Speaker;
class Timer;
class Video;

// A program the machine can start: a C++ entry point and the memory it occupies behind its PSP.
struct Program {
  std::string name;                    // upper case, as typed at the DOS prompt ("OXFONTS")
  uint32_t image_bytes = 0x10000;      // code, data and stack behind the PSP
  std::function<int(Process&)> main;   // its return value is the exit code (as DOS 4Ch)
};

struct ExitStatus {
  int code = 0;
  bool resident = false;  // ended with "terminate and stay resident"
  uint16_t dos_error = 0;  // the program could not be started (not enough memory)
  // Why the program failed, for the host: programs that end with 0 whatever happened say it
  // here, where DOS cannot see it (empty when it did what was asked).
  std::string failure;
};

// The host side of the machine: where time, keys and the picture come from and go to.
class Host {
 public:
  virtual ~Host() = default;
  // Called when the machine waits. Returns when something may have changed (a key, a tick,
  // the deadline); the caller checks its condition again. May advance the machine's time and
  // feed keys. The headless default advances time to a delay's deadline and stops the
  // program (MachineHalted) when it waits for a key that can never come.
  virtual void idle(Machine& m, Wait why, uint64_t deadline_ns);
  // Bytes the programs write to DOS standard output when MachineConfig::host_stdout is set.
  virtual void standardOutput(std::string_view bytes);
  // DOS closed, renamed or deleted a file, or made or removed a folder: a host that keeps the
  // drives' folders somewhere else stores them now, when every file is whole.
  virtual void filesChanged() {}
};

struct MachineConfig {
  uint8_t video_mode = 3;          // 7 builds a monochrome machine
  uint8_t tall_rows = 50;          // text rows after the 8x8 character set is loaded
  uint16_t dos_version = 0x0005;   // as DOS 30h returns it: major low byte, minor high byte
  std::filesystem::path drive_c;   // host folder of drive C: (empty: the host's current folder)
  std::string cwd = "\\";          // current directory of C:, in DOS spelling
  uint32_t start_ticks = 0;        // BIOS tick count at power-on
  uint64_t disk_latency_ns = 0;    // time every disk transfer takes (INT 13h)
  bool host_stdout = false;        // DOS standard output goes to Host::standardOutput
};

// Raised when the machine reaches a state a real PC would crash in (a call to an address that
// holds no code). Not part of any program's normal flow.
struct MachineFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Unwinds a program whose machine is being shut down or which waits for input that never comes.
struct MachineHalted {
  std::string why;
  int exit_code = 1;  // for the host command
};

class Machine final : public Processor, public Clock {
 public:
  explicit Machine(MachineConfig config = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const { return config_; }
  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }
  Video& video() { return *video_; }
  const Video& video() const { return *video_; }
  Keyboard& keyboard() { return *keyboard_; }
  Timer& timer() { return *timer_; }
  Speaker& speaker() { return *speaker_; }
  const Speaker& speaker() const { return *speaker_; }
  Dos& dos() { return *dos_; }
  const Dos& dos() const { return *dos_; }
  void setHost(Host* host);
  Host& host() { return *host_; }

  // --- Code at far addresses ------------------------------------------------------------
  void placeCode(FarPtr at, Handler handler) override;
  bool hasCode(FarPtr at) const;
  // Memory [first, end) was released: its code goes. Handlers still running finish first.
  void removeCode(uint32_t first_linear, uint32_t end_linear);
  // A far call or jump to `target` with these registers (flags as they are).
  void callFar(FarPtr target, Regs& r);
  // An interrupt call to `target`: flags pushed, interrupts disabled while it runs, flags
  // popped on return (with the carry and zero flags the handler returned).
  void callInterruptHandler(FarPtr target, Regs& r);
  // INT n through the vector table.
  void interrupt(uint8_t n, Regs& r) override;
  FarPtr vector(uint8_t n) const override;
  void setVector(uint8_t n, FarPtr handler) override;

  // --- Interrupt flag and ports ------------------------------------------------------------
  bool interruptsEnabled() const override { return interrupts_enabled_; }
  void disableInterrupts() { interrupts_enabled_ = false; }
  void enableInterrupts() override;
  uint8_t in(uint16_t port) { return ports_.in(port); }
  void out(uint16_t port, uint8_t value) { ports_.out(port, value); }

  // The stack pointer of the running code (SS:SP), which resident code saves and switches.
  FarPtr stackPointer() const { return stack_; }
  void setStackPointer(FarPtr sp) { stack_ = sp; }

  // --- Time --------------------------------------------------------------------------------
  uint64_t now() const override { return now_ns_; }
  // Moves time forward, delivering every timer tick on its way in order.
  void advanceTo(uint64_t ns);
  // Whether a program hooked the timer tick (INT 8 or INT 1Ch): then every tick must run.
  bool timerHooked() const;
  void advanceMs(uint64_t ms) { advanceTo(now_ns_ + ms * 1'000'000); }
  // The cost of `loops` iterations of an empty busy-wait loop.
  void spin(uint64_t loops);
  static constexpr uint64_t kNsPerSpinLoop = 20;
  // Waits (through the host) until `ms` milliseconds have passed.
  void delayMs(uint32_t ms) override;
  void wait(Wait why, uint64_t deadline_ns = 0) override;

  // --- Programs ----------------------------------------------------------------------------
  void addProgram(Program program);
  const Program* findProgram(std::string_view name) const;
  // Starts the program as a child of the current process and runs it until it ends.
  ExitStatus exec(const Program& program, std::string_view tail);
  // Records why the running program failed; `exec` hands it back in ExitStatus::failure.
  void noteFailure(std::string why) { failure_ = std::move(why); }
  // Code that has been removed but whose handlers may still be on the stack.
  void releaseRemovedCode();

 private:
  MachineConfig config_;
  Memory memory_;
  // The bus and the controller outlive the devices wired to them.
  PortBus ports_;
  std::unique_ptr<InterruptController> pic_;
  std::map<uint32_t, std::shared_ptr<Handler>> code_;
  std::vector<std::shared_ptr<Handler>> removed_code_;
  std::unique_ptr<Host> default_host_;
  Host* host_ = nullptr;
  std::unique_ptr<Video> video_;
  std::unique_ptr<Keyboard> keyboard_;
  std::unique_ptr<Timer> timer_;
  std::unique_ptr<Speaker> speaker_;
  std::unique_ptr<Dos> dos_;
  std::vector<Program> programs_;
  bool interrupts_enabled_ = true;
  FarPtr stack_{};
  uint64_t now_ns_ = 0;
  bool advancing_ = false;
  std::string failure_;
};

}  // namespace pc
