/*
 * Drives INT 10h through Machine::interrupt and checks the BIOS data area, video memory and the
 * returned registers: the 8x8 font's rows, the monochrome adapter's refusals, mode sets that keep
 * or clear the screen, and the cursor read back.
 */
#include "platform/devices/video.h"

#include <gtest/gtest.h>

#include "platform/core/bios_data.h"
#include "platform/core/cpu.h"
#include "platform/core/interrupts.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

// Raises INT 10h with AX and BX set and every other register zero, and returns the registers as
// the handler left them.
Regs videoCall(Machine& m, uint16_t ax, uint16_t bx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  m.interrupt(irq::kVideo, r);
  return r;
}

uint8_t rowsMinusOne(Machine& m) {
  return m.memory().read8(bda::at(bda::kRowsMinusOne));
}

// With tall_rows 43 the 8x8 font call sets the rows-minus-one byte to 42; the mode set that
// follows brings it back to 24.
TEST(Video, EightByEightFontGivesTheTallModeUntilTheNextModeSet) {
  MachineConfig config;
  config.tall_rows = 43;
  Machine m(config);
  videoCall(m, video_fn::kCharacterSet << 8 | video_fn::kLoad8x8);
  EXPECT_EQ(rowsMinusOne(m), 42);
  EXPECT_EQ(m.video().rows(), 43);
  EXPECT_EQ(videoCall(m, video_fn::kCharacterSet << 8 | video_fn::kFontInfo).dl(), 42);
  videoCall(m, video_fn::kSetMode << 8 | 0x03);
  EXPECT_EQ(videoCall(m, video_fn::kCharacterSet << 8 | video_fn::kFontInfo).dl(), 24);
}

// A mode-7 machine ignores the font call, keeps 24, reports mode 7 with 80 columns and has its
// text at the monochrome segment.
TEST(Video, MonochromeAdapterHasNoCharacterSetServices) {
  MachineConfig config;
  config.video_mode = 7;
  Machine m(config);
  videoCall(m, video_fn::kCharacterSet << 8 | video_fn::kLoad8x8);
  EXPECT_EQ(rowsMinusOne(m), 24);
  const Regs r = videoCall(m, video_fn::kGetMode << 8);
  EXPECT_EQ(r.al(), 7);
  EXPECT_EQ(r.ah(), 80);
  EXPECT_EQ(m.video().textBase(), (FarPtr{kMonoTextSegment, 0}));
}

TEST(Video, ModeSetClearsTheScreenUnlessBitSevenAsksToKeepIt) {
  Machine m;
  // Two bytes times 81 is the cell at column 1 of row 1 on an 80-column screen.
  const FarPtr cell = m.video().textBase() + 2 * 81;
  m.memory().write16(cell, 0x1E41);
  // 83h is mode 3 with bit 7 set, so the cell survives; the plain mode 3 call after it blanks the
  // cell.
  videoCall(m, video_fn::kSetMode << 8 | 0x83);
  EXPECT_EQ(m.memory().read16(cell), 0x1E41);
  videoCall(m, video_fn::kSetMode << 8 | 0x03);
  EXPECT_EQ(m.memory().read16(cell), 0x0720);
  EXPECT_EQ(videoCall(m, video_fn::kGetMode << 8).al(), 3);
}

TEST(Video, CursorShapeAndCellUnderTheCursorAreReadBack) {
  Machine m;
  Regs r;
  r.setAh(video_fn::kSetCursorShape);
  r.cx = video_fn::kHiddenCursor;
  m.interrupt(irq::kVideo, r);
  EXPECT_FALSE(m.video().cursorVisible());
  m.video().setCursor(5, 2);
  // (2 × 80 + 5) × 2 is row 2, column 5, where the cursor was just placed.
  m.memory().write16(m.video().textBase() + (2 * 80 + 5) * 2, 0x4F58);
  EXPECT_EQ(videoCall(m, video_fn::kReadCell << 8).ax, 0x4F58);
  const Regs c = videoCall(m, video_fn::kGetCursor << 8);
  EXPECT_EQ(c.cx, video_fn::kHiddenCursor);
  EXPECT_EQ(c.dl(), 5);
  EXPECT_EQ(c.dh(), 2);
}

}  // namespace
}  // namespace pc
