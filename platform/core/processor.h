// The processor as the devices and their BIOS see it: code at far addresses, the interrupt
// vector table and the interrupt flag. The machine is one.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/cpu.h"
#include "platform/core/memory.h"

namespace pc {

using Handler = std::function<void(Regs&)>;

class Processor {
 public:
  virtual void placeCode(FarPtr at, Handler handler) = 0;
  virtual FarPtr vector(uint8_t n) const = 0;
  virtual void setVector(uint8_t n, FarPtr handler) = 0;
  // INT n through the vector table.
  virtual void interrupt(uint8_t n, Regs& r) = 0;
  virtual bool interruptsEnabled() const = 0;
  // STI: interrupts that were held back are delivered at once.
  virtual void enableInterrupts() = 0;

  // A BIOS entry point: `handler` at `at`, and vector `n` pointing to it.
  void installInterrupt(uint8_t n, FarPtr at, Handler handler) {
    placeCode(at, std::move(handler));
    setVector(n, at);
  }

 protected:
  ~Processor() = default;
};

}  // namespace pc
