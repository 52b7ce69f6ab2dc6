// The programmable interval timer: channel 0 ticks 18.2 times a second (IRQ 0, INT 8, which
// counts 0040:006C and calls INT 1Ch); channel 2 sets the speaker's pitch.
#pragma once
#include <cstdint>

namespace pc {

class Machine;
struct Regs;

class Timer {
 public:
  explicit Timer(Machine& m);
  // Virtual time of tick number k since power-on.
  static uint64_t tickTime(uint64_t k);
  uint64_t nextTickTime() const { return tickTime(ticks_since_boot_ + 1); }
  void tick();                          // one period of channel 0 has passed
  uint64_t ticksDueBy(uint64_t ns) const;  // ticks from now up to virtual time `ns`
  // `n` ticks pass with the default INT 8 handler and nothing on INT 1Ch: only counted.
  void countTicks(uint64_t n);
  uint32_t biosTicks() const;           // 0040:006C
  void biosTimerInterrupt(Regs& r);     // the default INT 8 handler
  void timeOfDay(Regs& r);              // INT 1Ah (00h read, 01h set)

  void writePort(uint16_t port, uint8_t value);
  uint8_t readPort(uint16_t port);
  uint16_t channel2Divisor() const { return divisor2_; }

 private:
  Machine& m_;
  uint64_t ticks_since_boot_ = 0;
  uint16_t divisor2_ = 0;
  uint8_t mode2_ = 0;
  bool low_byte_next_ = true;
  uint16_t partial_ = 0;
};

}  // namespace pc
