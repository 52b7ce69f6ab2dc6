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

#include "platform/core/clock.h"
#include "platform/core/cpu.h"
#include "platform/core/memory.h"
#include "platform/core/port_bus.h"
#include "platform/core/processor.h"
#include "platform/machine/machine_config.h"
#include "platform/machine/operating_system.h"

namespace pc {

class Dos;
class Host;
class InterruptController;
class Keyboard;
class Machine;
class Process;
struct ExitStatus;
struct Program;
class Speaker;
class Timer;
class Video;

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
  // Boots DOS on the wired devices: os_ and dos_ (platform/dos/boot.cpp).
  void bootDos();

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
  std::unique_ptr<OperatingSystem> os_;
  Dos* dos_ = nullptr;  // the same object as os_
  std::vector<Program> programs_;
  bool interrupts_enabled_ = true;
  FarPtr stack_{};
  uint64_t now_ns_ = 0;
  bool advancing_ = false;
  std::string failure_;
};

}  // namespace pc
