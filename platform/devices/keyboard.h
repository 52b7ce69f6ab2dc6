// The keyboard controller (port 60h) and the keyboard BIOS: INT 9 fills the key
// buffer and keeps the shift flags at 0040:0017; INT 16h reads them.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/core/clock.h"
#include "platform/core/cpu.h"
#include "platform/core/keys.h"
#include "platform/core/memory.h"
#include "platform/core/port_bus.h"
#include "platform/core/processor.h"
#include "platform/devices/interrupt_controller.h"

namespace pc {

class Keyboard final : private PortDevice {
 public:
  Keyboard(Memory& memory, PortBus& ports, Processor& cpu, Clock& clock, IrqLine irq);
  // A key goes down or up: its code reaches port 60h and raises IRQ 1 (INT 9).
  void press(uint8_t scan_code, bool extended = false);
  void release(uint8_t scan_code, bool extended = false);
  // Modifiers pressed, the key pressed and released, modifiers released.
  void stroke(const Stroke& s);

  bool hasKey() const;         // the BIOS buffer holds a key
  int bufferedKeys() const;    // keys in the BIOS buffer
  int bufferCapacity() const;  // keys it holds when full: one place always stays free
  void service(Regs& r);       // INT 16h

 private:
  uint8_t in(uint16_t port) override;  // port 60h
  void biosKeyboardInterrupt();        // the default INT 9 handler
  void acknowledge();                  // end of interrupt: the next queued code may come
  void queue(uint8_t code);
  bool store(uint16_t key);
  uint16_t translate(uint8_t make, bool extended, uint8_t flags) const;
  // A program that reads the shift flags again and finds them as before is waiting for a
  // modifier: the host gets a turn, as a real keyboard would interrupt on its own.
  void waitIfPolledUnchanged();
  Memory& memory_;
  PortBus& ports_;
  Processor& cpu_;
  Clock& clock_;
  IrqLine irq_;
  std::deque<uint8_t> pending_;  // codes the controller has not yet latched
  uint8_t data_ = 0;
  bool latched_ = false;
  std::optional<uint8_t> last_polled_flags_;
};

// INT 16h function numbers.
namespace keyboard_fn {
inline constexpr uint8_t kRead = 0x00;
inline constexpr uint8_t kPeek = 0x01;
inline constexpr uint8_t kShiftFlags = 0x02;
inline constexpr uint8_t kStore = 0x05;
inline constexpr uint8_t kReadExtended = 0x10;
inline constexpr uint8_t kPeekExtended = 0x11;
inline constexpr uint8_t kShiftFlagsExtended = 0x12;
}  // namespace keyboard_fn

}  // namespace pc
