// The interrupt controller (an 8259 at port 20h): a line a device raises reaches the processor
// as INT 8 + line while interrupts are enabled, the lowest line first. A line in service holds
// back itself and the lines above it until the handler writes the end of interrupt.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/port_bus.h"
#include "platform/core/processor.h"

namespace pc {

class InterruptController final : private PortDevice {
 public:
  static constexpr int kLines = 8;
  static constexpr uint8_t kFirstVector = 0x08;
  InterruptController(PortBus& ports, Processor& cpu);
  void request(int line);
  // The line waits to be delivered or is in service.
  bool busy(int line) const;
  // Runs when the handler of `line` ends its interrupt.
  void onEndOfInterrupt(int line, std::function<void()> f);
  // Delivers what is requested and not held back; the processor calls it when it enables
  // interrupts.
  void deliverPending();

 private:
  void out(uint16_t port, uint8_t value) override;
  void endOfInterrupt();
  Processor& cpu_;
  uint8_t requested_ = 0;
  uint8_t in_service_ = 0;
  std::array<std::function<void()>, kLines> end_of_interrupt_;
};

// A device's interrupt line.
class IrqLine {
 public:
  IrqLine(InterruptController& pic, int line) : pic_(&pic), line_(line) {}
  void raise() { pic_->request(line_); }
  bool busy() const { return pic_->busy(line_); }
  void onEndOfInterrupt(std::function<void()> f) { pic_->onEndOfInterrupt(line_, std::move(f)); }

 private:
  InterruptController* pic_;
  int line_;
};

}  // namespace pc
