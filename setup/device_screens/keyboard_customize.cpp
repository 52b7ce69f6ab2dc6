// Keyboard Customize: the four scan codes of the extended keyboard driver are taken from real
// key presses at the keyboard controller, stored at once, then tried out through the driver.
#include <algorithm>
#include <array>
#include <string>

#include "platform/core/bios_data.h"
#include "platform/core/cpu.h"
#include "platform/core/interrupts.h"
#include "platform/core/keys.h"
#include "platform/core/ports.h"
#include "platform/devices/keyboard.h"
#include "platform/machine/machine.h"
#include "setup/screens/screens.h"

namespace oxsetup {
namespace {

constexpr uint8_t kEsc = 0x1B, kEnter = 0x0D;
// Keys that only change the shift state never count as a code.
constexpr std::array<uint8_t, 5> kShiftTypeKeys = {pc::scan::kLeftShift, pc::scan::kRightShift,
                                                   pc::scan::kAlt, pc::scan::kCtrl,
                                                   pc::scan::kCapsLock};
// Where the prompts and the codes go, under the explanation.
constexpr int kCaptureLeft = 4, kCaptureTop = 15, kCaptureRight = 78, kCaptureBottom = 24;

void scanCaptureHandler(SetupState& s, pc::Regs& r) {
  pc::Machine& m = s.machine;
  const uint8_t control = m.in(pc::port::kSystemControl);
  if (control & pc::port::kKeyboardAcknowledge) {
    m.out(pc::port::kSystemControl, control & ~pc::port::kKeyboardAcknowledge);
  }
  const uint8_t scan = m.in(pc::port::kKeyboardData);
  const bool shift_type =
      std::find(kShiftTypeKeys.begin(), kShiftTypeKeys.end(), scan) != kShiftTypeKeys.end();
  if (scan < pc::scan::kRelease && !shift_type) s.captured_key = scan;
  m.callInterruptHandler(s.saved_keyboard_vector, r);
}

uint8_t shiftFlags(pc::Machine& m) {
  pc::Regs r;
  r.setAh(pc::keyboard_fn::kShiftFlags);
  m.interrupt(pc::irq::kKeyboardService, r);
  return r.al();
}

// Waits for a key other than the one taken just before the modifier went down, pressed while
// the modifier is held; the modifier let go first starts over. Returns once it is let go.
uint8_t captureScanCode(SetupState& s, uint8_t modifier) {
  pc::Machine& m = s.machine;
  s.captured_key = 0;
  for (;;) {
    while (!(shiftFlags(m) & modifier)) {
    }
    const uint8_t previous = s.captured_key;
    s.captured_key = 0;
    bool held = true;
    for (;;) {
      if (!(shiftFlags(m) & modifier)) {
        held = false;
        break;
      }
      if (s.captured_key != 0 && s.captured_key != previous) break;
    }
    if (held) break;
  }
  const uint8_t code = s.captured_key;
  while (shiftFlags(m) & modifier) {
  }
  s.helpers->writeText("Scan code is " + std::to_string(code) + "\r\n");
  return code;
}

// The codes are stored as soon as they are taken, a repeated one too until it is replaced.
void captureCodes(SetupState& s) {
  ConsoleHelpers& h = *s.helpers;
  pc::Console& c = s.console;
  ConfigRecord& rec = s.config.record;
  auto ask = [&](std::string_view prompt, uint8_t modifier) {
    h.writeMarked(prompt);
    c.clearToEndOfLine();
    return captureScanCode(s, modifier);
  };
  // The prompt is asked again over the attempt that repeated a code.
  auto complain = [&] {
    h.writeMarked("\x07\x07No two codes can match.");
    c.gotoXY(1, c.whereY() - 1);
  };
  c.gotoXY(1, 1);
  rec.scan_ctrl_up = ask("\nPlease type CTRL-UP... ", pc::shift::kCtrl);
  for (;;) {
    rec.scan_ctrl_down = ask("Please type CTRL-DOWN... ", pc::shift::kCtrl);
    if (rec.scan_ctrl_down != rec.scan_ctrl_up) break;
    complain();
  }
  for (;;) {
    rec.scan_alt_left = ask("Please type ALT-LEFT... ", pc::shift::kAlt);
    if (rec.scan_alt_left != rec.scan_ctrl_up && rec.scan_alt_left != rec.scan_ctrl_down) break;
    complain();
  }
  for (;;) {
    rec.scan_alt_right = ask("Please type ALT-RIGHT... ", pc::shift::kAlt);
    if (rec.scan_alt_right != rec.scan_ctrl_up && rec.scan_alt_right != rec.scan_ctrl_down &&
        rec.scan_alt_right != rec.scan_alt_left)
      break;
    complain();
  }
  c.clearToEndOfLine();
}

std::string_view driverKeyName(uint8_t code) {
  switch (code) {
    case driver_key::kCtrlUp:
      return "CTRL-UP";
    case driver_key::kCtrlDown:
      return "CTRL-DOWN";
    case driver_key::kAltLeft:
      return "ALT-LEFT";
    case driver_key::kAltRight:
      return "ALT-RIGHT";
    default:
      return "";
  }
}

// The driver, back on interrupt 9 with the new codes, names each combination it recognises;
// the keys themselves are taken out of the BIOS buffer.
void tryOutCodes(SetupState& s) {
  ConsoleHelpers& h = *s.helpers;
  pc::Console& c = s.console;
  h.writeMarked(
      "\r\nYou can now test CTRL-UP/DOWN and ALT-LEFT/RIGHT.  Press [ENTER] when done.\r\n"
      "Key Pressed ==> ");
  const int x = c.whereX(), y = c.whereY();
  s.captured_key = 0;
  uint8_t key = 0;
  while (key != kEnter) {
    if (s.captured_key != 0) {
      c.gotoXY(x, y);
      h.writeMarked(driverKeyName(s.captured_key));
      c.clearToEndOfLine();
      s.captured_key = 0;
    }
    if (c.keyPressed()) {
      h.readKeyUpper();
      key = h.lastKey();
    }
  }
}

}  // namespace

void keyboardCustomizeScreen(SetupState& s) {
  if (s.config.record.extended_driver_on == 0) return;
  ConsoleHelpers& h = *s.helpers;
  h.screenHeader("Customize Keyboard");
  h.writeMarked(
      "Use this option if the CTRL-UP/DOWN or ALT-LEFT/RIGHT keys sequences do\r\n"
      "not operate properly when running Ornatex.  The CTRL sequences ideally\r\n"
      "changes the current foreground color.  The ALT sequences delete/insert\r\n");
  h.writeMarked(
      "screen columns.  The problem occurs on many machines, with the factory\r\n"
      "settings for this driver handling most cases.  If your machine is not\r\n");
  h.writeMarked(
      "responding as expected, then you will want to continue.\r\n\n"
      "This program examines the hardware to see which scan codes are returned,\r\n"
      "saving the values into Ornatex.\r\n\n"
      "Press any key to begin or [~ESC~] to abort...");
  h.cursorOn();
  h.readKeyUpper();
  if (h.lastKey() != kEsc) {
    s.console.window(kCaptureLeft, kCaptureTop, kCaptureRight, kCaptureBottom);
    if (!s.scan_capture_handler) {
      s.scan_capture_handler =
          s.process.placeHandler([&s](pc::Regs& r) { scanCaptureHandler(s, r); });
    }
    s.dos.setVector(pc::irq::kKeyboard, *s.scan_capture_handler);
    s.unchanged = false;
    captureCodes(s);
    s.dos.setVector(pc::irq::kKeyboard, s.extended_keyboard_handler);
    tryOutCodes(s);
  }
  s.kit.closeWindows(1);
}

}  // namespace oxsetup
