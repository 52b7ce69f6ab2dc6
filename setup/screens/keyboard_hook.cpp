/*
 * hookKeyboard stores the previous interrupt 9 vector in the state and registers an exit action
 * that puts it back. When the driver is on, it places a handler and points the vector at it. On
 * each interrupt the handler reads the shift flags from the BIOS data area and the scan code from
 * the keyboard port. It sets `captured_key` when a configured key matches, and in every case then
 * chains to the saved vector, so the key still reaches the earlier handler.
 */
#include "setup/screens/keyboard_hook.h"

#include "platform/core/bios_data.h"
#include "platform/core/interrupts.h"
#include "platform/core/ports.h"
#include "platform/machine/machine.h"
#include "setup/screens/screens.h"

namespace oxsetup {
namespace {

void extendedKeyboardHandler(SetupState& s, pc::Regs& r) {
  pc::Machine& m = s.machine;
  // The shift flags are read from the BIOS data area before the scan code is taken from the port.
  const uint8_t flags = m.memory().read8(pc::bda::at(pc::bda::kShiftFlags));
  const uint8_t control = m.in(pc::port::kSystemControl);
  // If the acknowledge bit is set, it is cleared while the scan code is read, and the original
  // control byte is written back below.
  if (control & pc::port::kKeyboardAcknowledge) {
    m.out(pc::port::kSystemControl, control & ~pc::port::kKeyboardAcknowledge);
  }
  const uint8_t scan = m.in(pc::port::kKeyboardData);
  const ConfigRecord& rec = s.config.record;
  bool matched = false;
  // Ctrl is tried first, so Ctrl+Alt on a Ctrl scan code gives the Ctrl key. When nothing matches,
  // `captured_key` keeps its earlier value.
  if (flags & pc::shift::kCtrl) {
    if (scan == rec.scan_ctrl_up) {
      s.captured_key = driver_key::kCtrlUp;
      matched = true;
    } else if (scan == rec.scan_ctrl_down) {
      s.captured_key = driver_key::kCtrlDown;
      matched = true;
    }
  }
  if (!matched && (flags & pc::shift::kAlt)) {
    if (scan == rec.scan_alt_left) {
      s.captured_key = driver_key::kAltLeft;
    } else if (scan == rec.scan_alt_right) {
      s.captured_key = driver_key::kAltRight;
    }
  }
  if (control & pc::port::kKeyboardAcknowledge) m.out(pc::port::kSystemControl, control);
  m.callInterruptHandler(s.saved_keyboard_vector, r);
}

}  // namespace

void hookKeyboard(SetupState& s) {
  s.saved_keyboard_vector = s.dos.getVector(pc::irq::kKeyboard);
  // RestoreKeyboard runs after the run's state is gone, so it keeps its own copies; the
  // driver setting cannot change once the hook is decided.
  const bool driver_on = s.config.record.extended_driver_on == 1;
  // The lambda holds copies of the DOS object, the saved vector and the setting, because it
  // outlives `s`. It restores the vector only when it was changed.
  s.process.atExit([dos = s.dos, saved = s.saved_keyboard_vector, driver_on]() mutable {
    if (driver_on) dos.setVector(pc::irq::kKeyboard, saved);
  });
  if (driver_on) {
    s.extended_keyboard_handler =
        s.process.placeHandler([&s](pc::Regs& r) { extendedKeyboardHandler(s, r); });
    s.dos.setVector(pc::irq::kKeyboard, s.extended_keyboard_handler);
  } else {
    // With the driver off, Keyboard Customize stays in the menu but cannot be chosen.
    s.main_menu.marker(mainMenuNumber(keyboardCustomizeScreen)) = menu_marker::kDisabled;
  }
}

}  // namespace oxsetup
