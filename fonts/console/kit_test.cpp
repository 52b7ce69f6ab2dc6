/*
 * Tests for the console kit, run inside the machine harness. KitProgram wraps each body in
 * ConsoleStartup, as OXFONTS does. The tests then check the screen text, the attributes, the
 * cursor and the tones the harness captured. Tests that depend on the display run twice, once in
 * colour mode 3 and once in monochrome mode 7.
 */
#include "fonts/console/kit.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/harness/harness.h"
#include "platform/machine/process.h"
#include "platform/services/dos_calls.h"

namespace oxfonts {
namespace {

// A program that runs kit operations after the console start-up, as OXFONTS does.
pc::Program KitProgram(std::function<void(Kit&)> body) {
  return pc::Program{"KITTEST", 0x20000, [body](pc::Process& p) {
                       pc::DosCalls dos(p);
                       Kit kit(p.machine(), dos);
                       ConsoleStartup(kit);
                       body(kit);
                       return 0;
                     }};
}

// Traced: 0x0E maps to 0x07 (no background, not bright); 0x0B maps to 0x0F; 0x1B has a background
// and is bright without blink, so it maps to 0x7F; 0x8E is not bright, so blink is ignored and it
// maps to 0x70. Mode 3 returns every input unchanged.
TEST(ConsoleKit, MonochromeMappingKeepsFourAttributes) {
  struct Case {
    uint8_t in, mono;
  } cases[] = {{0x0E, 0x07}, {0x0B, 0x0F}, {0x0F, 0x0F}, {0x1E, 0x70},
               {0x9F, 0xFF}, {0x1B, 0x7F}, {0x8E, 0x70}, {0x00, 0x07}};
  for (const Case& c : cases) {
    EXPECT_EQ(MonochromeAttribute(kMonochromeMode, c.in), c.mono) << int(c.in);
    EXPECT_EQ(MonochromeAttribute(3, c.in), c.in) << int(c.in);
  }
}

TEST(ConsoleKit, HighlightMarkersSwitchYellowAndLightCyan) {
  for (uint8_t mode : {uint8_t{3}, kMonochromeMode}) {
    pc::MachineConfig config;
    config.video_mode = mode;
    pc::Harness h(config);
    h.start(KitProgram([](Kit& kit) {
      kit.console.gotoXY(1, 1);
      PutHighlighted(kit, "Command: ~V~iew ~Q~uit? ");
      PutText(kit, "x");
      kit.console.gotoXY(1, 2);
      PutHighlighted(kit, "plain~");
      PutText(kit, "y");
    }));
    EXPECT_EQ(h.row(1).substr(0, 21), "Command: View Quit? x");
    std::map<uint8_t, char> legend = mode == 3 ? std::map<uint8_t, char>{{0x0E, 'y'}, {0x0B, 'c'}}
                                               : std::map<uint8_t, char>{{0x07, 'y'}, {0x0F, 'c'}};
    // In "Command: " the nine characters are yellow, V is cyan, "iew " is 4 yellow, Q is cyan, and
    // "uit? x" is 6 yellow. That makes 21 characters, and the markers themselves are never
    // printed.
    EXPECT_EQ(h.attrRow(1, legend).substr(0, 21), "yyyyyyyyycyyyycyyyyyy") << int(mode);
    // The trailing marker sets no colour, so the "y" written after it stays yellow.
    EXPECT_EQ(h.attrRow(2, legend).substr(0, 6), "yyyyyy") << int(mode);
  }
}

TEST(ConsoleKit, AskYesNoWaitsForYOrNWithTheCursorShown) {
  pc::Harness h;
  uint8_t answer = 0;
  h.start(KitProgram([&answer](Kit& kit) { answer = AskYesNo(kit, "Sure"); }));
  EXPECT_EQ(h.row(24).substr(0, 12), "Sure? (Y/N) ");
  EXPECT_TRUE(h.cursorVisible());
  // Esc, Enter, F1 and grey Up are all ignored without a beep; only Y or N ends the wait.
  h.type("\x1b\r");
  h.press(pc::scan::kF1);
  h.pressGrey(pc::scan::kUp);
  EXPECT_TRUE(h.running());
  h.type("n");
  EXPECT_FALSE(h.running());
  EXPECT_EQ(answer, 'N');
  EXPECT_EQ(h.row(24).substr(0, 13), "Sure? (Y/N) N");
  EXPECT_TRUE(h.tones().empty());
}

TEST(ConsoleKit, BeepsSoundAsAlarmAndRefusal) {
  pc::Harness h;
  h.start(KitProgram([](Kit& kit) {
    AlarmBeep(kit);
    ErrorBeep(kit);
  }));
  const auto& tones = h.tones();
  // The alarm gives four 70 ms tones at 1000 Hz with 30 ms gaps, and the refusal gives one 440 Hz
  // tone.
  ASSERT_EQ(tones.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(tones[i].hz, 1000u);
    EXPECT_EQ(tones[i].durationMs(), 70u);
    if (i > 0) {
      EXPECT_EQ((tones[i].start_ns - tones[i - 1].end_ns) / 1'000'000, 30u);
    }
  }
  EXPECT_EQ(tones[4].hz, 440u);
  EXPECT_EQ(tones[4].durationMs(), 50u);
}

TEST(ConsoleKit, ShowCursorRestoresTheStartShapeOnlyInMonochrome) {
  for (uint8_t mode : {uint8_t{3}, kMonochromeMode}) {
    pc::MachineConfig config;
    config.video_mode = mode;
    pc::Harness h(config);
    uint16_t start = 0, shown = 0;
    h.start(KitProgram([&](Kit& kit) {
      start = kit.startup_cursor_shape;
      HideCursor(kit);
      ShowCursor(kit);
      shown = kit.console.cursorShape();
    }));
    EXPECT_EQ(shown, mode == kMonochromeMode ? start : 0x0607) << int(mode);
    // The start shape is masked, so no bits outside the two line nibbles remain.
    EXPECT_EQ(start & 0xF0F0, 0);
  }
}

TEST(ConsoleKit, IntToTextHasNoPadding) {
  EXPECT_EQ(IntToText(-5), "-5");
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(34), "34");
}

}  // namespace
}  // namespace oxfonts
