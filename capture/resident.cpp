#include "capture/resident.h"

#include <array>
#include <limits>
#include <memory>

#include "capture/screen_writer.h"
#include "capture/settings.h"
#include "capture/tones.h"
#include "platform/core/bios_data.h"
#include "platform/core/interrupts.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"
#include "platform/services/dos_calls.h"

namespace oxcatch {
namespace {

constexpr uint16_t kCaptureStackGap = 32;
constexpr uint8_t kDos2 = 2;
constexpr uint8_t kDos3 = 3;
constexpr uint8_t kCriticalErrorSet = 0xFF;
constexpr uint16_t kWaitingSignalEvery = 19;
constexpr uint16_t kDropAfterTicks = 80;
constexpr uint8_t kIdleInDosLimit = 2;  // DOS's own console wait counts as one
constexpr uint8_t kCriticalIgnore = 0x00;
constexpr uint8_t kCriticalFail = 0x03;
// Ticks that may pass unseen around midnight (a tick handler held up with interrupts off).
constexpr uint32_t kMidnightSlack = 18;

// Entries of the main hook table, in table order.
enum MainEntry {
  kTimeOfDayEntry,
  kTickEntry,
  kDiskEntry,
  kAbsoluteReadEntry,
  kAbsoluteWriteEntry,
  kIdleEntry,
  kKeyboardEntry,
  kMainEntries
};
// Entries of the capture hook table, in table order.
enum CaptureEntry { kBreakEntry, kCtrlCEntry, kCriticalEntry, kDosEntry, kCaptureEntries };

struct HookEntry {
  uint8_t vector = 0;
  bool active = true;
  pc::FarPtr pointer;  // the new handler before a swap, the displaced vector after it
  pc::FarPtr handler;  // this copy's own handler, for the unload check
};

// Words of the parameter list of DOS 5D0Ah.
namespace error_list {
inline constexpr uint16_t kAx = 0, kBx = 2, kCx = 4, kDx = 6, kSi = 8, kDi = 10, kDs = 12, kEs = 14,
                          kReserved = 16, kComputerId = 18, kProcessId = 20;
inline constexpr uint16_t kBytes = 22;
}  // namespace error_list

struct ExtendedError {
  uint16_t ax = 0, bx = 0, cx = 0, di = 0, es = 0;
};

int32_t saturatingAdd(int32_t a, int32_t b) {
  const int64_t sum = int64_t{a} + b;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

class Resident {
 public:
  Resident(pc::Machine& m, uint16_t image_segment, bool min_mode)
      : m_(m),
        data_{image_segment, layout::kSignature},
        record_(m.memory(), data_),
        dos_(m, {image_segment, layout::kScratch}, layout::kScratchBytes),
        tones_(m),
        error_list_{image_segment, layout::kErrorList},
        min_mode_(min_mode) {}

  void install(pc::Process& p, const std::shared_ptr<Resident>& self);

 private:
  // Handlers of the main hook table.
  void onTimeOfDay(pc::Regs& r);
  void onTick(pc::Regs& r);
  void onDisk(pc::Regs& r);
  void onAbsoluteDisk(pc::Regs& r, MainEntry entry);
  void onIdle(pc::Regs& r);
  void onKeyboard(pc::Regs& r);
  void onCriticalError(pc::Regs& r);

  void unload(pc::Regs& r);
  void capture();
  void followMidnight();
  void swap(std::span<HookEntry> table);

  bool enter() {
    const uint8_t previous = busy_;
    busy_ = 1;
    return previous == 1;
  }
  void leave(bool nested) {
    if (!nested) busy_ = 0;
  }
  bool dosBusy() const {
    return m_.memory().read8(in_dos_) != 0 || m_.memory().read8(critical_error_) != 0;
  }
  uint8_t dosMajor() const { return static_cast<uint8_t>(dos_version_); }
  uint16_t getPsp();
  void setPsp(uint16_t psp);
  ExtendedError saveExtendedError();
  void restoreExtendedError(const ExtendedError& e, uint16_t process);
  void defer() {
    pending_ = 1;
    pending_ticks_ = 0;
  }

  pc::Machine& m_;
  pc::FarPtr data_;
  SettingsRecord record_;
  pc::DosCalls dos_;
  Tones tones_;
  pc::FarPtr error_list_;
  bool min_mode_;

  std::array<HookEntry, kMainEntries> main_{};
  std::array<HookEntry, kCaptureEntries> capture_{};

  uint8_t busy_ = 0;
  uint8_t pending_ = 0;
  uint8_t armed_ = 1;
  uint16_t disk_count_ = 0;
  uint16_t idle_nesting_ = 0;
  uint16_t pending_ticks_ = 0;
  uint32_t last_tick_count_ = 0;

  pc::FarPtr in_dos_;
  pc::FarPtr critical_error_;
  uint16_t dos_version_ = 0;
  uint16_t own_psp_ = 0;
  pc::FarPtr own_dta_;
  pc::FarPtr capture_stack_;
};

void Resident::install(pc::Process& p, const std::shared_ptr<Resident>& self) {
  pc::Memory& mem = m_.memory();
  tones_.calibrate();

  in_dos_ = dos_.inDosFlag();
  dos_version_ = dos_.version();
  const uint8_t minor = static_cast<uint8_t>(dos_version_ >> 8);
  if (dosMajor() == kDos2) {
    critical_error_ = in_dos_ + 1;
  } else if (dosMajor() == kDos3 && minor == 0) {
    critical_error_ = {in_dos_.seg, static_cast<uint16_t>(in_dos_.off - 1)};
  } else {
    critical_error_ = dos_.swappableDataArea();
  }

  last_tick_count_ = mem.read32(pc::bda::at(pc::bda::kTickCount));
  own_psp_ = getPsp();
  own_dta_ = dos_.getDta();
  dos_.freeMemory(mem.read16({p.psp(), pc::psp::kEnvironment}));
  const pc::FarPtr sp = m_.stackPointer();
  capture_stack_ = {sp.seg, static_cast<uint16_t>(sp.off - kCaptureStackGap)};

  // Handlers hold the state, so it lives exactly as long as the resident code.
  const auto place = [&](auto member) {
    return p.placeHandler([self, member](pc::Regs& r) { ((*self).*member)(r); });
  };
  const auto entry = [](uint8_t vector, pc::FarPtr handler, bool active = true) {
    return HookEntry{vector, active, handler, handler};
  };
  main_[kTimeOfDayEntry] = entry(pc::irq::kTimeOfDay, place(&Resident::onTimeOfDay));
  main_[kTickEntry] = entry(pc::irq::kUserTick, place(&Resident::onTick));
  main_[kDiskEntry] = entry(pc::irq::kDisk, place(&Resident::onDisk), !min_mode_);
  main_[kAbsoluteReadEntry] =
      entry(pc::irq::kAbsoluteRead,
            p.placeHandler([self](pc::Regs& r) { self->onAbsoluteDisk(r, kAbsoluteReadEntry); }),
            !min_mode_);
  main_[kAbsoluteWriteEntry] =
      entry(pc::irq::kAbsoluteWrite,
            p.placeHandler([self](pc::Regs& r) { self->onAbsoluteDisk(r, kAbsoluteWriteEntry); }),
            !min_mode_);
  main_[kIdleEntry] = entry(pc::irq::kDosIdle, place(&Resident::onIdle));
  main_[kKeyboardEntry] = entry(pc::irq::kKeyboard, place(&Resident::onKeyboard));

  const pc::FarPtr ignore = p.placeHandler([](pc::Regs&) {});
  capture_[kBreakEntry] = entry(pc::irq::kCtrlBreak, ignore);
  capture_[kCtrlCEntry] = entry(pc::irq::kCtrlC, ignore);
  capture_[kCriticalEntry] = entry(pc::irq::kCriticalError, place(&Resident::onCriticalError));

  swap(main_);
  capture_[kDosEntry] = entry(pc::irq::kDos, dos_.getVector(pc::irq::kDos));
}

// Every handler reads the displaced vector it chains to before its own vector is set: all
// displaced vectors are read first, then the new ones set, with interrupts off throughout.
void Resident::swap(std::span<HookEntry> table) {
  const bool enabled = m_.interruptsEnabled();
  m_.disableInterrupts();
  std::array<pc::FarPtr, kMainEntries> current{};
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].active) current[i] = m_.vector(table[i].vector);
  }
  for (size_t i = 0; i < table.size(); ++i) {
    if (!table[i].active) continue;
    m_.setVector(table[i].vector, table[i].pointer);
    table[i].pointer = current[i];
  }
  if (enabled) m_.enableInterrupts();
}

void Resident::onTimeOfDay(pc::Regs& r) {
  if (r.ax == request::kIdentify) {
    r.es = data_.seg;
    r.di = data_.off;
    r.cx = kSignatureBytes;
    return;
  }
  if (r.ax == request::kUnload) {
    unload(r);
    return;
  }
  m_.callFar(main_[kTimeOfDayEntry].pointer, r);
}

void Resident::unload(pc::Regs& r) {
  record_.setMode(mode::kHotKey);
  pending_ = 0;
  for (const HookEntry& e : main_) {
    if (e.active && !(m_.vector(e.vector) == e.handler)) return;  // someone hooked on top
  }
  swap(main_);
  const uint16_t requester = getPsp();
  pc::Memory& mem = m_.memory();
  mem.write16({own_psp_, pc::psp::kParent}, requester);
  mem.writeFar({own_psp_, pc::psp::kTerminateAddress}, {r.bx, r.dx});
  setPsp(own_psp_);
  dos_.terminate(0);
}

void Resident::onTick(pc::Regs& r) {
  m_.callInterruptHandler(main_[kTickEntry].pointer, r);
  const bool nested = enter();
  m_.enableInterrupts();
  followMidnight();
  if (!nested) {
    const uint8_t capture_mode = record_.mode();
    if (pending_) {
      if (!dosBusy()) {
        capture();
      } else {
        ++pending_ticks_;
        if (pending_ticks_ % kWaitingSignalEvery == 0) tones_.waitingSignal();
        if (pending_ticks_ > kDropAfterTicks) pending_ = 0;
      }
    } else if (capture_mode == mode::kSingle || capture_mode == mode::kInterval) {
      const auto now = static_cast<int32_t>(m_.memory().read32(pc::bda::at(pc::bda::kTickCount)));
      if (record_.dueTime() < now) {
        defer();
        if (capture_mode == mode::kSingle) record_.setMode(mode::kHotKey);
      }
    }
  }
  leave(nested);
}

// The BIOS count starts again at 0 at midnight; a due time moves back by a day with it, so
// that it still lies the same number of ticks ahead. Only a count that ran up to the day's end
// and on from 0 is midnight: a clock set back by hand leaves the due time where it is.
void Resident::followMidnight() {
  const uint32_t count = m_.memory().read32(pc::bda::at(pc::bda::kTickCount));
  const uint8_t capture_mode = record_.mode();
  const bool midnight = count < last_tick_count_ && last_tick_count_ < pc::kTicksPerDay &&
                        pc::kTicksPerDay - last_tick_count_ + count <= kMidnightSlack;
  if (midnight && (capture_mode == mode::kSingle || capture_mode == mode::kInterval)) {
    record_.setDueTime(saturatingAdd(record_.dueTime(), -static_cast<int32_t>(pc::kTicksPerDay)));
  }
  last_tick_count_ = count;
}

void Resident::onKeyboard(pc::Regs& r) {
  m_.callInterruptHandler(main_[kKeyboardEntry].pointer, r);
  const bool nested = enter();
  if (record_.mode() != mode::kDisabled) {
    const uint8_t mask = record_.keyMask();
    const uint8_t held = m_.memory().read8(pc::bda::at(pc::bda::kShiftFlags));
    if ((held & mask) == mask) {
      if (!nested && armed_) {
        armed_ = 0;
        capture();
      }
    } else {
      armed_ = 1;
    }
  }
  leave(nested);
}

void Resident::onIdle(pc::Regs& r) {
  ++idle_nesting_;
  const bool nested = enter();
  if (!nested && pending_ && m_.memory().read8(in_dos_) < kIdleInDosLimit &&
      m_.memory().read8(critical_error_) == 0) {
    capture();
  }
  leave(nested);
  --idle_nesting_;
  m_.callInterruptHandler(main_[kIdleEntry].pointer, r);
}

void Resident::onDisk(pc::Regs& r) {
  ++disk_count_;
  m_.callInterruptHandler(main_[kDiskEntry].pointer, r);
  --disk_count_;
}

// INT 25h and 26h return by far return, so the displaced handler is reached by a far call.
void Resident::onAbsoluteDisk(pc::Regs& r, MainEntry entry) {
  ++disk_count_;
  m_.callFar(main_[entry].pointer, r);
  --disk_count_;
}

void Resident::onCriticalError(pc::Regs& r) {
  tones_.criticalErrorSignal();
  r.setAl(dosMajor() >= kDos3 ? kCriticalFail : kCriticalIgnore);
}

uint16_t Resident::getPsp() {
  if (dosMajor() >= kDos3) return dos_.getPsp();
  m_.memory().write8(critical_error_, kCriticalErrorSet);
  const uint16_t psp = dos_.getPspOld();
  m_.memory().write8(critical_error_, 0);
  return psp;
}

void Resident::setPsp(uint16_t psp) {
  m_.memory().write8(critical_error_, kCriticalErrorSet);
  dos_.setPsp(psp);
  m_.memory().write8(critical_error_, 0);
}

ExtendedError Resident::saveExtendedError() {
  pc::Regs e;
  e.setAh(pc::dos_fn::kExtendedError);
  e.bx = 0;
  m_.interrupt(pc::irq::kDos, e);
  return {e.ax, e.bx, e.cx, e.di, e.es};
}

// The list names the interrupted program's error exactly as DOS 59h gave it back (code,
// class, action, locus and the ES:DI pointer), on this machine (computer ID 0) and for the
// interrupted program's PSP; the words DOS does not report are 0.
void Resident::restoreExtendedError(const ExtendedError& e, uint16_t process) {
  pc::Memory& mem = m_.memory();
  mem.fill(error_list_, error_list::kBytes, 0);
  mem.write16(error_list_ + error_list::kAx, e.ax);
  mem.write16(error_list_ + error_list::kBx, e.bx);
  mem.write16(error_list_ + error_list::kCx, e.cx);
  mem.write16(error_list_ + error_list::kDi, e.di);
  mem.write16(error_list_ + error_list::kEs, e.es);
  mem.write16(error_list_ + error_list::kProcessId, process);
  pc::Regs r;
  r.setAh(pc::dos_fn::kServer);
  r.setAl(pc::dos_fn::kSetExtendedError);
  r.ds = error_list_.seg;
  r.dx = error_list_.off;
  m_.interrupt(pc::irq::kDos, r);
}

void Resident::capture() {
  m_.enableInterrupts();
  if (disk_count_ > 0 || (dosBusy() && idle_nesting_ == 0)) {
    defer();
    return;
  }
  pending_ = 0;
  if (record_.mode() == mode::kDisabled) return;

  const pc::FarPtr saved_stack = m_.stackPointer();
  m_.setStackPointer(capture_stack_);
  swap(capture_);
  const uint16_t saved_psp = getPsp();
  setPsp(own_psp_);
  const pc::FarPtr saved_dta = dos_.getDta();
  dos_.setDta(own_dta_);
  const bool has_extended_error = dosMajor() >= kDos3;
  ExtendedError saved_error;
  if (has_extended_error) saved_error = saveExtendedError();

  writeScreenFile(m_, dos_, record_, tones_, dosMajor() >= kDos3);

  if (has_extended_error) restoreExtendedError(saved_error, saved_psp);
  dos_.setDta(saved_dta);
  setPsp(saved_psp);
  swap(capture_);
  m_.setStackPointer(saved_stack);
  if (record_.mode() == mode::kInterval) {
    record_.setDueTime(saturatingAdd(record_.dueTime(), record_.interval()));
  }
}

}  // namespace

void install(pc::Process& p, bool min_mode) {
  auto resident = std::make_shared<Resident>(p.machine(), p.image().seg, min_mode);
  resident->install(p, resident);
}

}  // namespace oxcatch
