/*
 * Checks that strokeForChar gives strokes which a BIOS key read turns back into the same character
 * and scan code, and that control characters come from Ctrl alone. Each stroke goes through a
 * whole Machine, and INT 16h's read function returns the scan code in AH and the character in AL.
 */
#include "platform/core/keys.h"

#include <gtest/gtest.h>

#include "platform/core/cpu.h"
#include "platform/core/interrupts.h"
#include "platform/devices/keyboard.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

uint16_t readKey(Machine& m) {
  Regs r;
  r.setAh(keyboard_fn::kRead);
  m.interrupt(irq::kKeyboardService, r);
  return r.ax;
}

TEST(Keys, EveryCharacterOnAKeyReachesTheBiosAsThatCharacter) {
  Machine m;
  // Every code from 00h to 7Eh needs a stroke, 00h included as Ctrl-2, and each key is read back
  // before the next is typed.
  for (int ch = 0; ch < 0x7F; ++ch) {
    const auto stroke = strokeForChar(static_cast<uint8_t>(ch));
    ASSERT_TRUE(stroke) << ch;
    m.keyboard().stroke(*stroke);
    const uint16_t key = readKey(m);
    EXPECT_EQ(key & 0xFF, ch);
    EXPECT_EQ(key >> 8, stroke->scan) << ch;
  }
  // 7Fh and bytes above 7Fh sit on no key.
  EXPECT_FALSE(strokeForChar(0x7F));
  EXPECT_FALSE(strokeForChar(0x82));
}

TEST(Keys, ControlCharactersAreTypedWithCtrlAlone) {
  struct Case {
    uint8_t ch;
    Stroke stroke;
  };
  const Case cases[] = {
      {0x00, {scan::k2, false, mod::kCtrl}},
      {0x01, {scan::kA, false, mod::kCtrl}},
      {0x08, {scan::kBackspace}},
      {0x09, {scan::kTab}},
      {0x0D, {scan::kEnter}},
      {0x1A, {scan::kZ, false, mod::kCtrl}},
      {0x1B, {scan::kEsc}},
      {0x1C, {scan::kBackslash, false, mod::kCtrl}},
      {0x1D, {scan::kRightBracket, false, mod::kCtrl}},
      {0x1E, {scan::k6, false, mod::kCtrl}},  // not Ctrl-Shift-6: the BIOS needs no Shift
      {0x1F, {scan::kMinus, false, mod::kCtrl}},
  };
  for (const Case& c : cases) EXPECT_EQ(strokeForChar(c.ch), c.stroke) << int{c.ch};
}

}  // namespace
}  // namespace pc
