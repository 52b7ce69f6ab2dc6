/*
 * Hooks the video vector to record each call's AX, then checks what the wrappers send and the
 * modes, font rows and cells they read back.
 */
#include "platform/services/video_calls.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/core/cpu.h"
#include "platform/core/interrupts.h"
#include "platform/devices/video.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

// A program that hooks INT 10h sees every call, with the registers it was made with.
void hookVideo(Machine& m, std::vector<uint16_t>& seen) {
  const FarPtr bios = m.vector(irq::kVideo);
  const FarPtr hook{0x9000, 0};
  // The hook records AX first and then calls the previous handler with the same registers, so the
  // call still takes effect.
  m.placeCode(hook, [&m, &seen, bios](Regs& r) {
    seen.push_back(r.ax);
    m.callInterruptHandler(bios, r);
  });
  m.setVector(irq::kVideo, hook);
}

TEST(VideoCalls, EveryCallGoesThroughTheVideoVector) {
  Machine m;
  std::vector<uint16_t> seen;
  hookVideo(m, seen);
  VideoCalls video(m);
  video.setMode(0x01);
  EXPECT_EQ(video.mode(), 0x01);
  video.setCursorShape(0x0607);
  video.selectPage(1);
  video.readCell();
  video.load8x8Font();
  video.fontInfoRows();
  // AH holds the function and AL its argument, so 0x0001 sets mode 1 and 0x1130 asks for font
  // information.
  EXPECT_EQ(seen, (std::vector<uint16_t>{0x0001, 0x0F00, 0x0100, 0x0501, 0x0800, 0x1112, 0x1130}));
  EXPECT_EQ(m.video().cursorShape(), 0x0607);
}

TEST(VideoCalls, FontInfoGivesTheRowsOrNothingOnAMonochromeAdapter) {
  struct Case {
    uint8_t mode;
    bool load_8x8;
    std::optional<uint16_t> rows;
  };
  // Mode 7 yields nothing because DL stays 0.
  const Case cases[] = {{3, false, 25}, {3, true, 50}, {7, false, std::nullopt}};
  for (const Case& c : cases) {
    Machine m(MachineConfig{.video_mode = c.mode});
    VideoCalls video(m);
    if (c.load_8x8) video.load8x8Font();
    EXPECT_EQ(video.fontInfoRows(), c.rows) << int{c.mode} << c.load_8x8;
  }
}

TEST(VideoCalls, ReadCellGivesCharacterAndAttributeAtTheCursor) {
  Machine m;
  m.video().setCursor(2, 1);
  // Row 1, column 2 is cell 80 + 2 on an 80-column screen, at two bytes a cell.
  m.memory().write16(m.video().textBase() + static_cast<uint16_t>((80 + 2) * 2), 0x1E41);
  EXPECT_EQ(VideoCalls(m).readCell(), 0x1E41);
}

}  // namespace
}  // namespace pc
