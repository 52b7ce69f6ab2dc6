/*
 * Drives the keyboard through a whole machine. It checks that strokes come back as the INT 16h
 * words the BIOS stores, and that shift flags follow presses and releases. It checks that a
 * program polling the flags or reading keys runs in turns with the test, and that an INT 9 hook
 * sees each port 60h code. Last, it checks that delivery waits while interrupts are off and that a
 * full buffer drops keys.
 */
#include "platform/devices/keyboard.h"

#include <gtest/gtest.h>

#include "platform/core/bios_data.h"
#include "platform/core/cpu.h"
#include "platform/core/interrupts.h"
#include "platform/harness/harness.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"

namespace pc {
namespace {

// Function 00h blocks until a key is buffered, so callers stroke a key first.
uint16_t readKey(Machine& m, uint8_t fn = keyboard_fn::kRead) {
  Regs r;
  r.setAh(fn);
  m.interrupt(irq::kKeyboardService, r);
  return r.ax;
}

uint8_t shiftFlags(Machine& m) {
  return m.memory().read8(bda::at(bda::kShiftFlags));
}

// Each case is checked through the extended peek and then the plain read, as the two differ for
// grey keys.
struct KeyCase {
  const char* name;
  Stroke stroke;
  uint16_t expected;           // INT 16h 00h
  uint16_t expected_extended;  // INT 16h 10h
};

class KeyTranslation : public testing::TestWithParam<KeyCase> {};

// The peek leaves the word buffered, so the plain read sees the same key and then the buffer is
// empty.
TEST_P(KeyTranslation, StrokeReachesTheBufferAsTheBiosStoresIt) {
  Machine m;
  const KeyCase& c = GetParam();
  m.keyboard().stroke(c.stroke);
  ASSERT_TRUE(m.keyboard().hasKey());
  Regs peek;
  peek.setAh(keyboard_fn::kPeekExtended);
  m.interrupt(irq::kKeyboardService, peek);
  EXPECT_EQ(peek.ax, c.expected_extended);
  EXPECT_EQ(readKey(m), c.expected);
  EXPECT_FALSE(m.keyboard().hasKey());
  EXPECT_EQ(shiftFlags(m), 0) << "modifiers let go";
}

// Grey keys show the E0 marker only through function 11h. Alt with a grey key gives make code plus
// 0x50 and no marker, so the left arrow at 0x4B gives 0x9B00 from both.
INSTANTIATE_TEST_SUITE_P(
    UsLayout, KeyTranslation,
    testing::Values(KeyCase{"a", {scan::kA}, 0x1E61, 0x1E61},
                    KeyCase{"ShiftA", {scan::kA, false, mod::kShift}, 0x1E41, 0x1E41},
                    KeyCase{"CtrlA", {scan::kA, false, mod::kCtrl}, 0x1E01, 0x1E01},
                    KeyCase{"AltA", {scan::kA, false, mod::kAlt}, 0x1E00, 0x1E00},
                    KeyCase{"Enter", {scan::kEnter}, 0x1C0D, 0x1C0D},
                    KeyCase{"Esc", {scan::kEsc}, 0x011B, 0x011B},
                    KeyCase{"ShiftTab", {scan::kTab, false, mod::kShift}, 0x0F00, 0x0F00},
                    KeyCase{"F1", {scan::kF1}, 0x3B00, 0x3B00},
                    KeyCase{"ShiftF1", {scan::kF1, false, mod::kShift}, 0x5400, 0x5400},
                    KeyCase{"CtrlF1", {scan::kF1, false, mod::kCtrl}, 0x5E00, 0x5E00},
                    KeyCase{"AltF1", {scan::kF1, false, mod::kAlt}, 0x6800, 0x6800},
                    KeyCase{"F12", {scan::kF12}, 0x8600, 0x8600},
                    KeyCase{"GreyUp", {scan::kUp, true}, 0x4800, 0x48E0},
                    KeyCase{"CtrlGreyUp", {scan::kUp, true, mod::kCtrl}, 0x8D00, 0x8DE0},
                    KeyCase{"CtrlGreyPgUp", {scan::kPgUp, true, mod::kCtrl}, 0x8400, 0x84E0},
                    KeyCase{"AltGreyLeft", {scan::kLeft, true, mod::kAlt}, 0x9B00, 0x9B00},
                    KeyCase{"KeypadUp", {scan::kUp}, 0x4800, 0x4800},
                    KeyCase{
                        "ShiftKeypadUpIsEight", {scan::kUp, false, mod::kShift}, 0x4838, 0x4838},
                    KeyCase{"GreyDel", {scan::kDel, true}, 0x5300, 0x53E0},
                    KeyCase{"Alt1", {0x02, false, mod::kAlt}, 0x7800, 0x7800},
                    KeyCase{"ShiftSpace", {scan::kSpace, false, mod::kShift}, 0x3920, 0x3920},
                    KeyCase{"RightShiftQuote", {0x28, false, mod::kRightShift}, 0x2822, 0x2822}),
    [](const testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// Right Alt arrives with the E0 prefix and still sets the Alt bit through the status byte. Caps
// Lock stays set after its release.
TEST(Keyboard, ShiftFlagsFollowPressesAndReleases) {
  Machine m;
  Keyboard& k = m.keyboard();
  k.press(scan::kCtrl);
  EXPECT_EQ(shiftFlags(m), shift::kCtrl);
  k.press(scan::kRightShift);
  EXPECT_EQ(shiftFlags(m), shift::kCtrl | shift::kRightShift);
  k.press(scan::kAlt, true);  // right Alt
  EXPECT_EQ(shiftFlags(m), shift::kCtrl | shift::kRightShift | shift::kAlt);
  k.release(scan::kRightShift);
  EXPECT_EQ(shiftFlags(m), shift::kCtrl | shift::kAlt);
  k.release(scan::kCtrl);
  k.release(scan::kAlt, true);
  EXPECT_EQ(shiftFlags(m), 0);
  k.press(scan::kCapsLock);
  k.release(scan::kCapsLock);
  EXPECT_EQ(shiftFlags(m), shift::kCapsLock);
  k.stroke({scan::kA});
  EXPECT_EQ(readKey(m), 0x1E41) << "Caps Lock gives capitals";
  Regs r;
  r.setAh(keyboard_fn::kShiftFlags);
  m.interrupt(irq::kKeyboardService, r);
  EXPECT_EQ(r.al(), shift::kCapsLock);
  EXPECT_FALSE(m.keyboard().hasKey()) << "modifiers store nothing";
}

// Right Ctrl comes from the status byte into bit 2, and left Alt from the second flags byte into
// bit 1.
TEST(Keyboard, ExtendedShiftFlagsTellWhichCtrlAndAltAreHeld) {
  Machine m;
  Keyboard& k = m.keyboard();
  k.press(scan::kCtrl, true);  // right Ctrl
  k.press(scan::kAlt);         // left Alt
  Regs r;
  r.setAh(keyboard_fn::kShiftFlagsExtended);
  m.interrupt(irq::kKeyboardService, r);
  EXPECT_EQ(r.al(), shift::kCtrl | shift::kAlt);
  EXPECT_EQ(r.ah(), 0x04 | 0x02) << "right Ctrl in bit 2, left Alt in bit 1";
}

// The second identical poll waits on the clock and hands control back, so the program is still
// running until Ctrl is held.
TEST(Keyboard, ProgramPollingTheShiftFlagsGivesTheTestATurn) {
  Harness h;
  h.start(Program{"POLL", 0x1000, [](Process& p) {
                    Regs r;
                    do {
                      r = {};
                      r.setAh(keyboard_fn::kShiftFlags);
                      p.machine().interrupt(irq::kKeyboardService, r);
                    } while (!(r.al() & shift::kCtrl));
                    return 1;
                  }});
  EXPECT_TRUE(h.running()) << "waits for Ctrl";
  h.hold(scan::kCtrl);
  EXPECT_EQ(h.exitCode(), 1);
}

// Each flags read follows a key read, which reset the poll record, so it does not wait and each
// typed key is recorded before type returns.
TEST(Keyboard, ShiftFlagsReadAfterEachKeyDoNotPauseTheProgram) {
  Harness h;
  std::string seen;
  h.start(Program{"KEYS", 0x1000, [&](Process& p) {
                    for (;;) {
                      Regs k;
                      k.setAh(keyboard_fn::kRead);
                      p.machine().interrupt(irq::kKeyboardService, k);
                      if (k.al() == 0x1B) return 0;
                      Regs f;
                      f.setAh(keyboard_fn::kShiftFlags);
                      p.machine().interrupt(irq::kKeyboardService, f);
                      seen.push_back(static_cast<char>(k.al()));
                    }
                  }});
  h.type("a");
  EXPECT_EQ(seen, "a");
  h.type("b");
  EXPECT_EQ(seen, "ab") << "each key is handled before the test goes on";
  h.press(scan::kEsc);
  EXPECT_EQ(h.exitCode(), 0);
}

// The hook reads port 60h and chains to the saved BIOS vector. It sees one code per interrupt, in
// stroke order, and the BIOS still stores Ctrl-A.
TEST(Keyboard, HookOnInt9SeesTheCodeAtPort60AndChainsToTheBios) {
  Machine m;
  const FarPtr bios = m.vector(irq::kKeyboard);
  std::vector<uint8_t> seen;
  const FarPtr hook{0x3000, 0x0010};
  m.placeCode(hook, [&](Regs& r) {
    seen.push_back(m.in(0x60));
    m.callInterruptHandler(bios, r);
  });
  m.setVector(irq::kKeyboard, hook);
  m.keyboard().stroke({scan::kA, false, mod::kCtrl});
  EXPECT_EQ(seen, (std::vector<uint8_t>{0x1D, 0x1E, 0x9E, 0x9D}));
  EXPECT_EQ(readKey(m), 0x1E01);
}

// With interrupts disabled the code stays queued, and enabling them delivers it.
TEST(Keyboard, KeysWaitWhileInterruptsAreDisabled) {
  Machine m;
  m.disableInterrupts();
  m.keyboard().stroke({scan::kA});
  EXPECT_FALSE(m.keyboard().hasKey());
  m.enableInterrupts();
  EXPECT_EQ(readKey(m), 0x1E61);
}

// Of twenty strokes only fifteen keys come back, because one slot stays free and store drops the
// rest.
TEST(Keyboard, FullBufferDropsFurtherKeys) {
  Machine m;
  for (int i = 0; i < 20; ++i) m.keyboard().stroke({scan::kA});
  int n = 0;
  while (m.keyboard().hasKey()) {
    readKey(m);
    ++n;
  }
  EXPECT_EQ(n, 15);
}

}  // namespace
}  // namespace pc
