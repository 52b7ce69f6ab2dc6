// The programmable interval timer: channel 0 ticks 18.2 times a second (IRQ 0, INT 8, which
// counts 0040:006C and calls INT 1Ch); channel 2 sets the speaker's pitch. Ports 40h-43h.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/core/clock.h"
#include "platform/core/memory.h"
#include "platform/core/port_bus.h"
#include "platform/core/processor.h"
#include "platform/devices/interrupt_controller.h"

namespace pc {

class Timer final : private PortDevice {
 public:
  Timer(Memory& memory, PortBus& ports, Processor& cpu, const Clock& clock, IrqLine irq);
  // Virtual time of tick number k since power-on.
  static uint64_t tickTime(uint64_t k);
  // The BIOS tick count (0040:006C) of a PC switched on `seconds` after midnight.
  static uint32_t ticksAtTimeOfDay(long seconds);
  uint64_t nextTickTime() const { return tickTime(ticks_since_boot_ + 1); }
  void tick();  // one period of channel 0 has passed
  // Before time moves on to `ns`: while nothing can see the ticks run (INT 8 and INT 1Ch
  // as the BIOS set them, no tick pending, interrupts enabled) all but the last of the ticks
  // due are only counted, so a long wait costs no more than a short one.
  void countUnseenTicks(uint64_t ns);
  // A program hooked the timer tick (INT 8 or INT 1Ch): then every tick must run.
  bool hooked() const;
  uint32_t biosTicks() const;  // 0040:006C
  uint16_t channel2Divisor() const { return divisor2_; }
  // Runs when a program reprograms channel 2.
  void onChannel2Change(std::function<void()> f) { channel2_changed_ = std::move(f); }

 private:
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  uint64_t ticksDueBy(uint64_t ns) const;  // ticks from now up to virtual time `ns`
  void countTicks(uint64_t n);
  void biosTimerInterrupt();  // the default INT 8 handler
  void timeOfDay(Regs& r);    // INT 1Ah (00h read, 01h set)
  Memory& memory_;
  PortBus& ports_;
  Processor& cpu_;
  const Clock& clock_;
  IrqLine irq_;
  std::function<void()> channel2_changed_;
  uint64_t ticks_since_boot_ = 0;
  uint16_t divisor2_ = 0;
  uint8_t mode2_ = 0;
  bool low_byte_next_ = true;
  uint16_t partial_ = 0;
};

}  // namespace pc
