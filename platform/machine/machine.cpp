/*
 * Builds the machine from devices that take the memory, the port bus and the machine as processor
 * and clock, the keyboard and timer also a line of the interrupt controller; DOS is booted on them
 * and serves the disk and DOS interrupts. Handlers live in a table keyed by linear address.
 * Interrupt delivery goes to the controller and tick counting to the timer, and exec keeps each
 * caller's failure note apart.
 */
#include "platform/machine/machine.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/core/bios_data.h"
#include "platform/core/interrupts.h"
#include "platform/devices/interrupt_controller.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/speaker.h"
#include "platform/devices/timer.h"
#include "platform/devices/video.h"
#include "platform/machine/exit_status.h"
#include "platform/machine/host.h"
#include "platform/machine/process_control.h"
#include "platform/machine/program.h"

namespace pc {
namespace {

// The BIOS disk service, at the address an IBM PC keeps it; DOS serves it.
constexpr FarPtr kBiosDisk{kBiosCodeSegment, 0xEC59};
constexpr FarPtr kDosService{kDosCodeSegment, 0x0100};
constexpr FarPtr kDosIret{kDosCodeSegment, 0x0104};

class HeadlessHost : public Host {};

// Lines of the interrupt controller.
constexpr int kTimerIrq = 0;
constexpr int kKeyboardIrq = 1;

}  // namespace

// A delay passes at once by moving time to its deadline; any other wait halts, since no keys come.
void Host::idle(Machine& m, Wait why, uint64_t deadline_ns) {
  if (why == Wait::kDelay) {
    m.advanceTo(deadline_ns);
    return;
  }
  throw MachineHalted{"the program waits for a key and no keys will come"};
}

void Host::standardOutput(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

Machine::Machine(MachineConfig config)
    : config_(std::move(config)), default_host_(std::make_unique<HeadlessHost>()) {
  host_ = default_host_.get();
  if (config_.drive_c.empty()) config_.drive_c = std::filesystem::current_path();
  memory_.write32(bda::at(bda::kTickCount), config_.start_ticks % kTicksPerDay);

  // Filled before the devices exist, so the vectors their constructors install are not
  // overwritten.
  for (int n = 0; n < 256; ++n) setVector(static_cast<uint8_t>(n), kBiosIret);
  placeCode(kBiosIret, [](Regs&) {});
  placeCode(kDosIret, [](Regs&) {});

  // Each device claims its ports and installs its BIOS code and vectors.
  pic_ = std::make_unique<InterruptController>(ports_, *this);
  // The controller comes first because the keyboard's and timer's lines refer to it; the speaker
  // takes the timer, so it follows.
  video_ =
      std::make_unique<Video>(memory_, ports_, *this, *this, config_.video_mode, config_.tall_rows);
  keyboard_ =
      std::make_unique<Keyboard>(memory_, ports_, *this, *this, IrqLine(*pic_, kKeyboardIrq));
  timer_ = std::make_unique<Timer>(memory_, ports_, *this, *this, IrqLine(*pic_, kTimerIrq));
  speaker_ = std::make_unique<Speaker>(ports_, *this, *timer_);
  bootDos();

  // These handlers go through os_, which bootDos set.
  placeCode(kBiosDisk, [this](Regs& r) { os_->diskService(r); });
  placeCode(kDosService, [this](Regs& r) { os_->service(r); });
  setVector(irq::kDisk, kBiosDisk);
  setVector(irq::kDos, kDosService);
  for (uint8_t n : {irq::kCtrlC, irq::kCriticalError, irq::kDosIdle, irq::kFastConsole}) {
    setVector(n, kDosIret);
  }
}

Machine::~Machine() = default;

// Null puts back the headless default.
void Machine::setHost(Host* host) {
  host_ = host ? host : default_host_.get();
}

// A replaced handler is parked, not destroyed, since it may be running; releaseRemovedCode frees
// parked ones.
void Machine::placeCode(FarPtr at, Handler handler) {
  auto& slot = code_[at.linear()];
  if (slot) removed_code_.push_back(std::move(slot));
  slot = std::make_shared<Handler>(std::move(handler));
}

bool Machine::hasCode(FarPtr at) const {
  return code_.contains(at.linear());
}

// For [0x1000, 0x2000) the handlers at 0x1000 and 0x1FFF go and the one at 0x2000 stays; each is
// parked like a replaced one.
void Machine::removeCode(uint32_t first_linear, uint32_t end_linear) {
  auto it = code_.lower_bound(first_linear);
  while (it != code_.end() && it->first < end_linear) {
    removed_code_.push_back(std::move(it->second));
    it = code_.erase(it);
  }
}

void Machine::releaseRemovedCode() {
  removed_code_.clear();
}

void Machine::callFar(FarPtr target, Regs& r) {
  auto it = code_.find(target.linear());
  // No handler at the linear address is a fault naming the far address.
  if (it == code_.end()) {
    char where[32];
    std::snprintf(where, sizeof where, "%04X:%04X", target.seg, target.off);
    throw MachineFault(std::string("call to ") + where + ", which holds no code");
  }
  std::shared_ptr<Handler> keep = it->second;  // stays alive while it runs
  (*keep)(r);
}

// The caller's interrupt flag goes into the pushed flags and back after the return, whatever the
// handler did; the guard restores it when the handler throws.
void Machine::callInterruptHandler(FarPtr target, Regs& r) {
  const bool caller_if = interrupts_enabled_;
  r.flags =
      static_cast<uint16_t>((r.flags & ~flags::kInterrupt) | (caller_if ? flags::kInterrupt : 0));
  interrupts_enabled_ = false;
  struct Restore {
    Machine& m;
    bool enabled;
    ~Restore() { m.interrupts_enabled_ = enabled; }
  } restore{*this, caller_if};  // also when the handler unwinds
  callFar(target, r);
  // The return pops the flags the call pushed; only the status flags come from the handler.
  r.flags =
      static_cast<uint16_t>((r.flags & ~flags::kInterrupt) | (caller_if ? flags::kInterrupt : 0));
  interrupts_enabled_ = caller_if;
  // IRQs held back while the handler ran are delivered by the controller now.
  if (interrupts_enabled_) pic_->deliverPending();
}

void Machine::interrupt(uint8_t n, Regs& r) {
  callInterruptHandler(vector(n), r);
}

// Four bytes a vector: vector 8 sits at offset 0x20.
FarPtr Machine::vector(uint8_t n) const {
  return memory_.readFar({kVectorTableSegment, uint16_t(n * 4)});
}

void Machine::setVector(uint8_t n, FarPtr handler) {
  memory_.writeFar({kVectorTableSegment, uint16_t(n * 4)}, handler);
}

void Machine::enableInterrupts() {
  interrupts_enabled_ = true;
  pic_->deliverPending();
}

bool Machine::timerHooked() const {
  return timer_->hooked();
}

void Machine::advanceTo(uint64_t ns) {
  // The timer sees the target first; the loop then runs each tick due by ns in order, with the
  // clock at that tick's time and never moving back.
  timer_->countUnseenTicks(ns);
  while (timer_->nextTickTime() <= ns) {
    now_ns_ = std::max(now_ns_, timer_->nextTickTime());
    timer_->tick();
  }
  now_ns_ = std::max(now_ns_, ns);
}

// 1,000 loops cost 20,000 ns.
void Machine::spin(uint64_t loops) {
  advanceTo(now_ns_ + loops * kNsPerSpinLoop);
}

// The host may return early, so the loop checks again.
void Machine::delayMs(uint32_t ms) {
  const uint64_t deadline = now_ns_ + uint64_t{ms} * 1'000'000;
  while (now_ns_ < deadline) host_->idle(*this, Wait::kDelay, deadline);
}

void Machine::wait(Wait why, uint64_t deadline_ns) {
  host_->idle(*this, why, deadline_ns);
}

// The same exact name replaces; any other is appended.
void Machine::addProgram(Program program) {
  for (auto& p : programs_) {
    if (p.name == program.name) {
      p = std::move(program);
      return;
    }
  }
  programs_.push_back(std::move(program));
}

// Case-insensitive; the size check keeps std::equal in bounds, and the pointer may be invalidated
// by a later append.
const Program* Machine::findProgram(std::string_view name) const {
  for (const auto& p : programs_) {
    if (p.name.size() != name.size()) continue;
    if (std::equal(p.name.begin(), p.name.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        }))
      return &p;
  }
  return nullptr;
}

// A parent's note survives its child's run; the child's note comes back in the status.
ExitStatus Machine::exec(const Program& program, std::string_view tail) {
  // A program started from another has a note of its own; the caller's waits until it is back.
  std::string callers = std::exchange(failure_, {});
  ExitStatus status = os_->exec(program, tail);
  status.failure = std::exchange(failure_, std::move(callers));
  return status;
}

}  // namespace pc
