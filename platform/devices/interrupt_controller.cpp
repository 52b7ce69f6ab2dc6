/*
 * Two 8-bit masks, requested and in service, hold one bit per line. request and the
 * end-of-interrupt write both end in deliverPending, which moves the lowest ready line into
 * service and raises its vector.
 */
#include "platform/devices/interrupt_controller.h"

#include "platform/core/ports.h"

namespace pc {

InterruptController::InterruptController(PortBus& ports, Processor& cpu) : cpu_(cpu) {
  ports.claim({port::kPicCommand}, *this);
}

void InterruptController::request(int line) {
  requested_ |= static_cast<uint8_t>(1u << line);
  deliverPending();
}

bool InterruptController::busy(int line) const {
  return (requested_ | in_service_) & (1u << line);
}

void InterruptController::onEndOfInterrupt(int line, std::function<void()> f) {
  end_of_interrupt_[line] = std::move(f);
}

void InterruptController::deliverPending() {
  while (cpu_.interruptsEnabled()) {
    int line = -1;
    for (int l = 0; l < kLines; ++l) {
      if (in_service_ & (1u << l)) break;  // this and lower priorities wait for its EOI
      if (requested_ & (1u << l)) {
        line = l;
        break;
      }
    }
    if (line < 0) return;
    requested_ &= static_cast<uint8_t>(~(1u << line));
    in_service_ |= static_cast<uint8_t>(1u << line);
    Regs r;
    cpu_.interrupt(static_cast<uint8_t>(kFirstVector + line), r);
  }
}

void InterruptController::out(uint16_t, uint8_t value) {
  if (value == port::kEndOfInterrupt) endOfInterrupt();
}

void InterruptController::endOfInterrupt() {
  for (int l = 0; l < kLines; ++l) {
    if (in_service_ & (1u << l)) {
      // The end of interrupt clears the lowest in-service line, the one with the highest priority,
      // and runs its callback before the next line is delivered.
      in_service_ &= static_cast<uint8_t>(~(1u << l));
      if (end_of_interrupt_[l]) end_of_interrupt_[l]();
      break;
    }
  }
  deliverPending();
}

}  // namespace pc
