/*
 * Builds the virtual PC around a table of C++ handlers keyed by linear address: every vector first
 * reaches an empty return, then the BIOS and DOS entry points are placed and hooked. Interrupts
 * run with the interrupt flag cleared, and an in-service mask holds back IRQs until an
 * end-of-interrupt. Time moves only through advanceTo, which runs timer ticks in order, and exec
 * keeps each caller's failure note apart.
 */
#include "platform/machine.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/bios_data.h"
#include "platform/dos.h"
#include "platform/interrupts.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "platform/process_control.h"
#include "platform/speaker.h"
#include "platform/timer.h"
#include "platform/video.h"

namespace pc {
namespace {

// Entry points of the BIOS, at the addresses an IBM PC keeps them.
constexpr FarPtr kBiosTimer{kBiosCodeSegment, 0xFEA5};
constexpr FarPtr kBiosKeyboard{kBiosCodeSegment, 0xE987};
constexpr FarPtr kBiosVideo{kBiosCodeSegment, 0xF065};
constexpr FarPtr kBiosDisk{kBiosCodeSegment, 0xEC59};
constexpr FarPtr kBiosKeyboardService{kBiosCodeSegment, 0xE82E};
constexpr FarPtr kBiosTimeOfDay{kBiosCodeSegment, 0xFE6E};
constexpr FarPtr kBiosIret{kBiosCodeSegment, 0xFF53};
constexpr FarPtr kDosService{kDosCodeSegment, 0x0100};
constexpr FarPtr kDosIret{kDosCodeSegment, 0x0104};

// Takes every default of Host: a delay passes at once, and a wait for a key halts the program.
class HeadlessHost : public Host {};

}  // namespace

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
  // The tick count starts within one day: a start of one day plus 5 ticks begins at 5.
  memory_.write32(bda::at(bda::kTickCount), config_.start_ticks % kTicksPerDay);

  // Every vector first reaches an empty handler, so an INT that nobody hooked returns instead of
  // raising MachineFault.
  for (int n = 0; n < 256; ++n) setVector(static_cast<uint8_t>(n), kBiosIret);
  placeCode(kBiosIret, [](Regs&) {});
  placeCode(kDosIret, [](Regs&) {});

  video_ = std::make_unique<Video>(*this);
  keyboard_ = std::make_unique<Keyboard>(*this);
  timer_ = std::make_unique<Timer>(*this);
  speaker_ = std::make_unique<Speaker>(*this);
  dos_ = std::make_unique<Dos>(*this);

  placeCode(kBiosTimer, [this](Regs& r) { timer_->biosTimerInterrupt(r); });
  placeCode(kBiosKeyboard, [this](Regs& r) { keyboard_->biosKeyboardInterrupt(r); });
  placeCode(kBiosVideo, [this](Regs& r) { video_->service(r); });
  placeCode(kBiosDisk, [this](Regs& r) { dos_->diskService(r); });
  placeCode(kBiosKeyboardService, [this](Regs& r) { keyboard_->service(r); });
  placeCode(kBiosTimeOfDay, [this](Regs& r) { timer_->timeOfDay(r); });
  placeCode(kDosService, [this](Regs& r) { dos_->service(r); });
  setVector(irq::kTimer, kBiosTimer);
  setVector(irq::kKeyboard, kBiosKeyboard);
  setVector(irq::kVideo, kBiosVideo);
  setVector(irq::kDisk, kBiosDisk);
  setVector(irq::kKeyboardService, kBiosKeyboardService);
  setVector(irq::kTimeOfDay, kBiosTimeOfDay);
  setVector(irq::kDos, kDosService);
  for (uint8_t n : {irq::kCtrlC, irq::kCriticalError, irq::kDosIdle, irq::kFastConsole}) {
    setVector(n, kDosIret);
  }
}

Machine::~Machine() = default;

// A null host puts back the headless default; the host given is not owned.
void Machine::setHost(Host* host) { host_ = host ? host : default_host_.get(); }

// A handler replaced at the same address is parked in removed_code_, not destroyed, since it may
// be the one running now; releaseRemovedCode drops parked handlers.
void Machine::placeCode(FarPtr at, Handler handler) {
  auto& slot = code_[at.linear()];
  if (slot) removed_code_.push_back(std::move(slot));
  slot = std::make_shared<Handler>(std::move(handler));
}

bool Machine::hasCode(FarPtr at) const { return code_.contains(at.linear()); }

// Removes every handler at an address in [first_linear, end_linear): for 0x1000 to 0x2000 the ones
// at 0x1000 and 0x1FFF go and the one at 0x2000 stays.
void Machine::removeCode(uint32_t first_linear, uint32_t end_linear) {
  auto it = code_.lower_bound(first_linear);
  while (it != code_.end() && it->first < end_linear) {
    removed_code_.push_back(std::move(it->second));
    it = code_.erase(it);
  }
}

void Machine::releaseRemovedCode() { removed_code_.clear(); }

// An address without a handler is a fault, reported as segment:offset.
void Machine::callFar(FarPtr target, Regs& r) {
  auto it = code_.find(target.linear());
  if (it == code_.end()) {
    char where[32];
    std::snprintf(where, sizeof where, "%04X:%04X", target.seg, target.off);
    throw MachineFault(std::string("call to ") + where + ", which holds no code");
  }
  std::shared_ptr<Handler> keep = it->second;  // stays alive while it runs
  (*keep)(r);
}

// The pushed flags carry the caller's interrupt flag; the guard puts the caller's state back even
// when the handler throws, and once it returns the IRQs held back meanwhile are delivered.
void Machine::callInterruptHandler(FarPtr target, Regs& r) {
  const bool caller_if = interrupts_enabled_;
  r.flags = static_cast<uint16_t>((r.flags & ~flags::kInterrupt) |
                                  (caller_if ? flags::kInterrupt : 0));
  interrupts_enabled_ = false;
  struct Restore {
    Machine& m;
    bool enabled;
    ~Restore() { m.interrupts_enabled_ = enabled; }
  } restore{*this, caller_if};  // also when the handler unwinds
  callFar(target, r);
  // The return pops the flags the call pushed; only the status flags come from the handler.
  r.flags = static_cast<uint16_t>((r.flags & ~flags::kInterrupt) | (caller_if ? flags::kInterrupt : 0));
  interrupts_enabled_ = caller_if;
  if (interrupts_enabled_) deliverPendingIrqs();
}

void Machine::interrupt(uint8_t n, Regs& r) { callInterruptHandler(vector(n), r); }

// Four bytes per vector: vector 8 sits at offset 0x20.
FarPtr Machine::vector(uint8_t n) const { return memory_.readFar({kVectorTableSegment, uint16_t(n * 4)}); }

void Machine::setVector(uint8_t n, FarPtr handler) {
  memory_.writeFar({kVectorTableSegment, uint16_t(n * 4)}, handler);
}

// Enabling delivers at once every IRQ that waited while interrupts were off.
void Machine::enableInterrupts() {
  interrupts_enabled_ = true;
  deliverPendingIrqs();
}

uint8_t Machine::in(uint16_t p) {
  switch (p) {
    case port::kKeyboardData:
      return keyboard_->readData();
    case port::kSystemControl:
      return speaker_->control();
    case port::kPitChannel0:
    case port::kPitChannel2:
    case port::kPitMode:
      return timer_->readPort(p);
    case port::kCgaStatus:
      // Retrace bits toggle so that programs polling for retrace never hang.
      return static_cast<uint8_t>((now_ns_ / 1000) & 1 ? 0x09 : 0x00);
    default:
      return 0xFF;
  }
}

void Machine::out(uint16_t p, uint8_t value) {
  switch (p) {
    case port::kPicCommand:
      if (value == port::kEndOfInterrupt) endOfInterrupt();
      break;
    case port::kSystemControl:
      speaker_->setControl(value);
      break;
    case port::kPitChannel0:
    case port::kPitChannel2:
    case port::kPitMode:
      timer_->writePort(p, value);
      break;
    default:
      break;
  }
}

void Machine::requestIrq(int line) {
  // Requests of one line made before it is delivered merge into one.
  irq_requested_ |= static_cast<uint8_t>(1u << line);
  deliverPendingIrqs();
}

void Machine::deliverPendingIrqs() {
  while (interrupts_enabled_) {
    int line = -1;
    for (int l = 0; l < 8; ++l) {
      if (irq_in_service_ & (1u << l)) break;  // this and lower priorities wait for its EOI
      if (irq_requested_ & (1u << l)) {
        line = l;
        break;
      }
    }
    if (line < 0) return;
    irq_requested_ &= static_cast<uint8_t>(~(1u << line));
    irq_in_service_ |= static_cast<uint8_t>(1u << line);
    Regs r;
    interrupt(static_cast<uint8_t>(8 + line), r);
  }
}

void Machine::endOfInterrupt() {
  for (int l = 0; l < 8; ++l) {
    if (irq_in_service_ & (1u << l)) {
      irq_in_service_ &= static_cast<uint8_t>(~(1u << l));
      if (l == 1) keyboard_->acknowledge();
      break;
    }
  }
  deliverPendingIrqs();
}

bool Machine::timerHooked() const {
  return vector(irq::kTimer) != kBiosTimer || vector(irq::kUserTick) != kBiosIret;
}

void Machine::advanceTo(uint64_t ns) {
  // With nothing hooked on the tick, the ticks of a long wait only count: all but the last are
  // counted at once, and the last one runs as a tick does.
  if (interrupts_enabled_ && !((irq_requested_ | irq_in_service_) & 1) && !timerHooked()) {
    const uint64_t due = timer_->ticksDueBy(ns);
    // With 100 ticks due, 99 are only counted here and the loop below runs the last.
    if (due > 1) timer_->countTicks(due - 1);
  }
  // Each tick runs with the clock set to its own time; max keeps time from moving back when a tick
  // is already behind now.
  while (timer_->nextTickTime() <= ns) {
    now_ns_ = std::max(now_ns_, timer_->nextTickTime());
    timer_->tick();
  }
  now_ns_ = std::max(now_ns_, ns);
}

void Machine::spin(uint64_t loops) { advanceTo(now_ns_ + loops * kNsPerSpinLoop); }

// The host may return before the deadline, so the loop checks again; the deadline counts from the
// virtual now.
void Machine::delayMs(uint32_t ms) {
  const uint64_t deadline = now_ns_ + uint64_t{ms} * 1'000'000;
  while (now_ns_ < deadline) host_->idle(*this, Wait::kDelay, deadline);
}

void Machine::wait(Wait why, uint64_t deadline_ns) { host_->idle(*this, why, deadline_ns); }

// An exact match on name replaces the program; any other name is appended.
void Machine::addProgram(Program program) {
  for (auto& p : programs_) {
    if (p.name == program.name) {
      p = std::move(program);
      return;
    }
  }
  programs_.push_back(std::move(program));
}

// Names match without regard to case, sizes checked first so std::equal stays within both; the
// pointer into programs_ can be invalidated by a later append.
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

// A parent that noted "x" starts its child with an empty note, gets the child's note in the
// status, and has "x" back afterwards.
ExitStatus Machine::exec(const Program& program, std::string_view tail) {
  // A program started from another has a note of its own; the caller's waits until it is back.
  std::string callers = std::exchange(failure_, {});
  ExitStatus status = dos_->exec(program, tail);
  status.failure = std::exchange(failure_, std::move(callers));
  return status;
}

}  // namespace pc
