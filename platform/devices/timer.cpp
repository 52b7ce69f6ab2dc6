/*
 * Counts channel 0 ticks into the BIOS tick count, answers INT 1Ah and keeps the channel 2 divisor
 * for the speaker. A tick's time follows from its number alone through tickTime. countUnseenTicks
 * lets a long wait only add up ticks no program can observe, leaving the last one to go through
 * tick as an interrupt.
 */
#include "platform/devices/timer.h"

#include "platform/core/bios_data.h"
#include "platform/core/cpu.h"
#include "platform/core/interrupts.h"
#include "platform/core/ports.h"

namespace pc {
namespace {
constexpr uint64_t kTickDivisor = 65536;  // channel 0 counts the whole 16 bits
constexpr uint8_t kChannelMask = 0xC0;
constexpr uint8_t kChannel2 = 0x80;
constexpr uint8_t kTimeOfDayRead = 0x00;
constexpr uint8_t kTimeOfDaySet = 0x01;
// Entry points of the BIOS, at the addresses an IBM PC keeps them.
constexpr FarPtr kBiosTimer{kBiosCodeSegment, 0xFEA5};
constexpr FarPtr kBiosTimeOfDay{kBiosCodeSegment, 0xFE6E};
}  // namespace

Timer::Timer(Memory& memory, PortBus& ports, Processor& cpu, const Clock& clock, IrqLine irq)
    : memory_(memory), ports_(ports), cpu_(cpu), clock_(clock), irq_(irq) {
  ports.claim({port::kPitChannel0, port::kPitChannel2, port::kPitMode}, *this);
  cpu.installInterrupt(irq::kTimer, kBiosTimer, [this](Regs&) { biosTimerInterrupt(); });
  cpu.installInterrupt(irq::kTimeOfDay, kBiosTimeOfDay, [this](Regs& r) { timeOfDay(r); });
}

uint32_t Timer::ticksAtTimeOfDay(long seconds) {
  // Whole 65536-count periods, truncated: 3600 seconds gives 65543 ticks before wrapping to one
  // day.
  const uint64_t ticks = static_cast<uint64_t>(seconds) * port::kPitClockHz / kTickDivisor;
  return static_cast<uint32_t>(ticks % kTicksPerDay);
}

uint64_t Timer::tickTime(uint64_t k) {
  // k * 65536 / 1193182 seconds, in nanoseconds, without overflow for centuries of ticks.
  const unsigned __int128 ns = static_cast<unsigned __int128>(k) * kTickDivisor * 1'000'000'000u;
  // Rounded up, so a tick's time is never before its exact moment.
  return static_cast<uint64_t>((ns + port::kPitClockHz - 1) / port::kPitClockHz);
}

void Timer::tick() {
  ++ticks_since_boot_;
  irq_.raise();
}

void Timer::countUnseenTicks(uint64_t ns) {
  if (!cpu_.interruptsEnabled() || irq_.busy() || hooked()) return;
  const uint64_t due = ticksDueBy(ns);
  // The last due tick stays uncounted so it still raises a real interrupt.
  if (due > 1) countTicks(due - 1);
}

bool Timer::hooked() const {
  return cpu_.vector(irq::kTimer) != kBiosTimer || cpu_.vector(irq::kUserTick) != kBiosIret;
}

uint64_t Timer::ticksDueBy(uint64_t ns) const {
  // The last tick at or before `ns`, from the inverse of tickTime, corrected for its rounding.
  unsigned __int128 k = static_cast<unsigned __int128>(ns) * port::kPitClockHz /
                        (uint64_t{1'000'000'000} * kTickDivisor);
  while (tickTime(static_cast<uint64_t>(k) + 1) <= ns) ++k;
  while (k > 0 && tickTime(static_cast<uint64_t>(k)) > ns) --k;
  return k > ticks_since_boot_ ? static_cast<uint64_t>(k) - ticks_since_boot_ : 0;
}

void Timer::countTicks(uint64_t n) {
  ticks_since_boot_ += n;
  Memory& mem = memory_;
  const uint64_t count = mem.read32(bda::at(bda::kTickCount)) + n;
  // A jump past a day's length sets the midnight flag and keeps only the remainder.
  if (count >= kTicksPerDay) mem.write8(bda::at(bda::kMidnight), 1);
  mem.write32(bda::at(bda::kTickCount), static_cast<uint32_t>(count % kTicksPerDay));
}

uint32_t Timer::biosTicks() const {
  return memory_.read32(bda::at(bda::kTickCount));
}

void Timer::biosTimerInterrupt() {
  Memory& mem = memory_;
  uint32_t count = mem.read32(bda::at(bda::kTickCount)) + 1;
  if (count >= kTicksPerDay) {
    count = 0;
    mem.write8(bda::at(bda::kMidnight), 1);
  }
  mem.write32(bda::at(bda::kTickCount), count);
  Regs r;
  // INT 1Ch runs before the end of interrupt is sent.
  cpu_.interrupt(irq::kUserTick, r);
  ports_.out(port::kPicCommand, port::kEndOfInterrupt);
}

void Timer::timeOfDay(Regs& r) {
  Memory& mem = memory_;
  if (r.ah() == kTimeOfDayRead) {
    const uint32_t count = mem.read32(bda::at(bda::kTickCount));
    r.cx = static_cast<uint16_t>(count >> 16);
    r.dx = static_cast<uint16_t>(count);
    // Reading reports whether midnight passed since the last read, then clears that flag.
    r.setAl(mem.read8(bda::at(bda::kMidnight)));
    mem.write8(bda::at(bda::kMidnight), 0);
  } else if (r.ah() == kTimeOfDaySet) {
    mem.write32(bda::at(bda::kTickCount), (uint32_t{r.cx} << 16) | r.dx);
    mem.write8(bda::at(bda::kMidnight), 0);
  }
}

void Timer::out(uint16_t p, uint8_t value) {
  if (p == port::kPitMode) {
    // Only a control word for channel 2 is kept, and it restarts the low-then-high byte order.
    if ((value & kChannelMask) == kChannel2) {
      mode2_ = value;
      low_byte_next_ = true;
    }
    return;
  }
  if (p != port::kPitChannel2) return;
  if (low_byte_next_) {
    partial_ = value;
    low_byte_next_ = false;
  } else {
    // The divisor changes and the callback runs only once the high byte arrives.
    divisor2_ = static_cast<uint16_t>(partial_ | (value << 8));
    low_byte_next_ = true;
    if (channel2_changed_) channel2_changed_();
  }
}

uint8_t Timer::in(uint16_t) {
  // A free-running count down is all a reader can expect.
  const uint64_t counts = clock_.now() * port::kPitClockHz / 1'000'000'000u;
  return static_cast<uint8_t>(~counts);
}

}  // namespace pc
