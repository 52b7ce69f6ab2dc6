/*
 * Channel 0 of the interval timer is kept as a tick count whose times come from tickTime. The BIOS
 * tick counter and midnight flag live in the BIOS data area, and channel 2 is a divisor handed to
 * the speaker. A caller either delivers ticks one at a time through tick, which raises IRQ 0 for
 * the INT 8 handler biosTimerInterrupt, or finds with ticksDueBy how many are due and skips them
 * with countTicks, which updates both counts without any interrupt.
 */
#include "platform/timer.h"

#include "platform/bios_data.h"
#include "platform/cpu.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/speaker.h"

namespace pc {
namespace {
constexpr uint64_t kTickDivisor = 65536;  // channel 0 counts the whole 16 bits
constexpr uint8_t kChannelMask = 0xC0;
constexpr uint8_t kChannel2 = 0x80;
constexpr uint8_t kTimeOfDayRead = 0x00;
constexpr uint8_t kTimeOfDaySet = 0x01;
}  // namespace

Timer::Timer(Machine& m) : m_(m) {}

uint64_t Timer::tickTime(uint64_t k) {
  // k * 65536 / 1193182 seconds, in nanoseconds, without overflow for centuries of ticks.
  const unsigned __int128 ns = static_cast<unsigned __int128>(k) * kTickDivisor * 1'000'000'000u;
  // Rounded up, so tickTime(k) is the first whole nanosecond at or after the exact time of tick k.
  return static_cast<uint64_t>((ns + port::kPitClockHz - 1) / port::kPitClockHz);
}

void Timer::tick() {
  ++ticks_since_boot_;
  m_.requestIrq(0);
}

// The quotient is a first guess that the two loops move to the largest k with tickTime(k) <= ns.
// Ticks already counted are then subtracted, and a time before the next tick gives 0.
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
  Memory& mem = m_.memory();
  const uint64_t count = mem.read32(bda::at(bda::kTickCount)) + n;
  // Only the remainder is kept, and the flag is 1 however many midnights pass: with the count at
  // kTicksPerDay - 1 and n = 3, the flag is set and 2 is stored.
  if (count >= kTicksPerDay) mem.write8(bda::at(bda::kMidnight), 1);
  mem.write32(bda::at(bda::kTickCount), static_cast<uint32_t>(count % kTicksPerDay));
}

uint32_t Timer::biosTicks() const { return m_.memory().read32(bda::at(bda::kTickCount)); }

void Timer::biosTimerInterrupt(Regs&) {
  Memory& mem = m_.memory();
  uint32_t count = mem.read32(bda::at(bda::kTickCount)) + 1;
  if (count >= kTicksPerDay) {
    count = 0;
    mem.write8(bda::at(bda::kMidnight), 1);
  }
  mem.write32(bda::at(bda::kTickCount), count);
  Regs r;
  m_.interrupt(irq::kUserTick, r);
  m_.out(port::kPicCommand, port::kEndOfInterrupt);
}

void Timer::timeOfDay(Regs& r) {
  Memory& mem = m_.memory();
  // Function 00h returns the count as CX:DX and the midnight flag in AL, and the read clears the
  // flag. Function 01h stores CX:DX and clears it too. Any other function changes nothing.
  if (r.ah() == kTimeOfDayRead) {
    const uint32_t count = mem.read32(bda::at(bda::kTickCount));
    r.cx = static_cast<uint16_t>(count >> 16);
    r.dx = static_cast<uint16_t>(count);
    r.setAl(mem.read8(bda::at(bda::kMidnight)));
    mem.write8(bda::at(bda::kMidnight), 0);
  } else if (r.ah() == kTimeOfDaySet) {
    mem.write32(bda::at(bda::kTickCount), (uint32_t{r.cx} << 16) | r.dx);
    mem.write8(bda::at(bda::kMidnight), 0);
  }
}

void Timer::writePort(uint16_t p, uint8_t value) {
  if (p == port::kPitMode) {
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
    // Bytes 0x34 then 0x12 give divisor 0x1234; the speaker is told only once both bytes have
    // come.
    divisor2_ = static_cast<uint16_t>(partial_ | (value << 8));
    low_byte_next_ = true;
    m_.speaker().divisorChanged();
  }
}

uint8_t Timer::readPort(uint16_t p) {
  // A free-running count down is all a reader can expect.
  const uint64_t counts = m_.now() * port::kPitClockHz / 1'000'000'000u;
  (void)p;
  // Every port returns the same inverted low byte of the elapsed counts, so successive reads fall:
  // counts 0x05 read as 0xFA, 0x06 as 0xF9.
  return static_cast<uint8_t>(~counts);
}

}  // namespace pc
