/*
 * Each method puts a BIOS video function in AH and an argument in AL or another register, raises
 * the video interrupt, and reads the answer from the registers it returns.
 */
#include "platform/services/video_calls.h"

#include "platform/core/cpu.h"
#include "platform/core/interrupts.h"
#include "platform/devices/video.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

// Returns the registers as the interrupt left them, which is where every answer is read.
Regs call(Machine& m, Regs r) {
  m.interrupt(irq::kVideo, r);
  return r;
}

Regs request(uint8_t function, uint8_t al = 0) {
  Regs r;
  r.setAh(function);
  r.setAl(al);
  return r;
}

}  // namespace

uint8_t VideoCalls::mode() {
  return call(m_, request(video_fn::kGetMode)).al();
}

void VideoCalls::setMode(uint8_t mode) {
  call(m_, request(video_fn::kSetMode, mode));
}

void VideoCalls::setCursorShape(uint16_t shape) {
  Regs r = request(video_fn::kSetCursorShape);
  r.cx = shape;
  call(m_, r);
}

void VideoCalls::selectPage(uint8_t page) {
  call(m_, request(video_fn::kSelectPage, page));
}

uint16_t VideoCalls::readCell(uint8_t page) {
  Regs r = request(video_fn::kReadCell);
  r.setBh(page);
  return call(m_, r).ax;
}

void VideoCalls::load8x8Font(uint8_t block) {
  Regs r = request(video_fn::kCharacterSet, video_fn::kLoad8x8);
  r.setBl(block);
  call(m_, r);
}

std::optional<uint16_t> VideoCalls::fontInfoRows() {
  Regs r = request(video_fn::kCharacterSet, video_fn::kFontInfo);
  r.setBh(0);  // the font pointer asked for does not matter: DL is the answer
  r.setDl(0);
  const uint8_t last_row = call(m_, r).dl();
  // DL still 0 means no font service answered, as on a monochrome adapter. Otherwise DL is the
  // last row, so 24 gives 25 rows.
  if (last_row == 0) return std::nullopt;
  return uint16_t{last_row} + 1;
}

}  // namespace pc
