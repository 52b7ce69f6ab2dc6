/*
 * Gives programs on the virtual PC text output and keyboard input inside a window whose edges,
 * left_, top_, right_ and bottom_, are 1-based screen coordinates. Cursor moves go through the
 * BIOS video interrupt, while characters are written straight into video memory with attr_ and the
 * cursor is then set on the video device. Scrolling keeps the cursor inside the window. Keys come
 * from the BIOS keyboard service, and pending_scan_ holds the scan code of an extended key for the
 * next readKey. Sound programs timer channel 2 and gates the speaker.
 */
#include "platform/console.h"

#include "platform/bios_data.h"
#include "platform/cpu.h"
#include "platform/interrupts.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/video.h"

namespace pc {
namespace {
constexpr uint8_t kPitChannel2SquareWave = 0xB6;
constexpr uint32_t kLowestTone = 18;  // Hz: lower pitches do nothing
}  // namespace

Console::Console(Machine& m) : m_(m) {
  // The window starts out reaching the screen's right and bottom edges.
  right_ = m.video().columns();
  bottom_ = screenRows();
}

int Console::screenRows() const { return m_.video().rows(); }

void Console::window(int left, int top, int right, int bottom) {
  // A window off the screen or with crossed edges is ignored and the old one kept; an accepted one
  // homes the cursor.
  if (left < 1 || top < 1 || left > right || top > bottom || right > m_.video().columns() ||
      bottom > screenRows())
    return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  gotoXY(1, 1);
}

void Console::gotoXY(int x, int y) {
  // Coordinates are relative to the window: with left_ 10, x 3 is screen column 12 and the BIOS
  // gets 11.
  const int col = left_ + x - 1, row = top_ + y - 1;
  if (x < 1 || y < 1 || col > right_ || row > bottom_) return;
  Regs r;
  r.setAh(video_fn::kSetCursorPos);
  r.setDl(static_cast<uint8_t>(col - 1));
  r.setDh(static_cast<uint8_t>(row - 1));
  m_.interrupt(irq::kVideo, r);
}

// Inverse of gotoXY: with left_ 10, a 0-based cursor column of 11 gives 3.
int Console::whereX() const { return m_.video().cursorColumn() + 2 - left_; }
int Console::whereY() const { return m_.video().cursorRow() + 2 - top_; }

void Console::writeChar(uint8_t ch) {
  Video& v = m_.video();
  int col = v.cursorColumn() + 1, row = v.cursorRow() + 1;
  switch (ch) {
    case 0x07: {  // the bell comes from the BIOS, as teletype output rings it
      Regs r;
      r.setAh(video_fn::kTeletype);
      r.setAl(ch);
      m_.interrupt(irq::kVideo, r);
      return;
    }
    case 0x08:
      // Backspace only moves the cursor, and never past the window's left edge.
      if (col > left_) --col;
      break;
    // A line feed keeps the column; only a carriage return goes back to the left edge.
    case 0x0A:
      ++row;
      break;
    case 0x0D:
      col = left_;
      break;
    default: {
      // The address uses the full screen width, not the window's.
      const FarPtr at = v.pageStart() + static_cast<uint16_t>(((row - 1) * v.columns() + col - 1) * 2);
      m_.memory().write16(at, static_cast<uint16_t>(attr_ << 8 | ch));
      if (++col > right_) {
        col = left_;
        ++row;
      }
    }
  }
  // Reached by a line feed or a wrap below the window: the window scrolls up one line filled with
  // attr_, and the cursor stays on the bottom row.
  if (row > bottom_) {
    v.scrollUp(left_ - 1, top_ - 1, right_ - 1, bottom_ - 1, 1, attr_);
    row = bottom_;
  }
  v.setCursor(col - 1, row - 1);
}

void Console::write(std::string_view text) {
  for (char c : text) writeChar(static_cast<uint8_t>(c));
}

void Console::writeLine(std::string_view text) {
  write(text);
  write("\r\n");
}

void Console::clearScreen() {
  // Blanks the window with attr_, then homes the cursor.
  m_.video().scrollUp(left_ - 1, top_ - 1, right_ - 1, bottom_ - 1, 0, attr_);
  gotoXY(1, 1);
}

void Console::clearToEndOfLine() {
  Video& v = m_.video();
  const int row = v.cursorRow();
  // Blanks from the cursor to the window's right edge on the cursor's row without moving the
  // cursor; col is 0-based, so col < right_ includes that edge.
  for (int col = v.cursorColumn(); col < right_; ++col)
    m_.memory().write16(v.pageStart() + static_cast<uint16_t>((row * v.columns() + col) * 2),
                        static_cast<uint16_t>(attr_ << 8 | ' '));
}

void Console::insertLine() {
  Video& v = m_.video();
  // Pushes the rows from the cursor down to the window's bottom down one, which opens a blank line
  // at the cursor.
  v.scrollDown(left_ - 1, v.cursorRow(), right_ - 1, bottom_ - 1, 1, attr_);
}

void Console::deleteLine() {
  Video& v = m_.video();
  v.scrollUp(left_ - 1, v.cursorRow(), right_ - 1, bottom_ - 1, 1, attr_);
}

uint8_t Console::readKey() {
  if (pending_scan_) {
    const uint8_t s = pending_scan_;
    pending_scan_ = 0;
    return s;
  }
  Regs r;
  r.setAh(keyboard_fn::kRead);
  m_.interrupt(irq::kKeyboardService, r);
  // An extended key gives AL 0 and its scan code in AH: this call returns 0, and the next returns
  // the scan code without reading the BIOS.
  if (r.al() == 0) pending_scan_ = r.ah();
  return r.al();
}

bool Console::keyPressed() {
  if (pending_scan_) return true;
  Regs r;
  r.setAh(keyboard_fn::kPeek);
  m_.interrupt(irq::kKeyboardService, r);
  // The peek service reports an empty buffer with the zero flag set.
  return !r.zero();
}

std::string Console::readLine(size_t max) {
  std::string line;
  for (;;) {
    const uint8_t ch = readKey();
    if (ch == 0) {
      // Extended keys are dropped by reading and discarding their scan code.
      readKey();
      continue;
    }
    if (ch == 0x0D) break;
    if (ch == 0x08) {
      if (!line.empty()) {
        line.pop_back();
        // Erases the last character on screen: back, space, back.
        write("\b \b");
      }
      continue;
    }
    // Control characters and keys past max are ignored, but Enter still ends the line.
    if (ch < 0x20 || line.size() >= max) continue;
    line.push_back(static_cast<char>(ch));
    writeChar(ch);
  }
  write("\r\n");
  return line;
}

void Console::delay(uint32_t ms) { m_.delayMs(ms); }

void Console::sound(uint32_t hz) {
  if (hz <= kLowestTone) return;  // the divisor would not fit the timer's 16 bits
  const uint32_t divisor = port::kPitClockHz / hz;
  // B6h selects channel 2, low byte then high byte, square wave; the divisor is the timer clock
  // over hz.
  m_.out(port::kPitMode, kPitChannel2SquareWave);
  m_.out(port::kPitChannel2, static_cast<uint8_t>(divisor));
  m_.out(port::kPitChannel2, static_cast<uint8_t>(divisor >> 8));
  // Setting both the gate and the data bit sounds the speaker; noSound clears both and keeps the
  // other bits of the port.
  m_.out(port::kSystemControl, m_.in(port::kSystemControl) | port::kSpeakerGate | port::kSpeakerData);
}

void Console::noSound() {
  m_.out(port::kSystemControl,
         static_cast<uint8_t>(m_.in(port::kSystemControl) & ~(port::kSpeakerGate | port::kSpeakerData)));
}

void Console::setCursorShape(uint16_t shape) {
  Regs r;
  r.setAh(video_fn::kSetCursorShape);
  // CX carries the shape, with the start line in CH and the end line in CL.
  r.cx = shape;
  m_.interrupt(irq::kVideo, r);
}

uint16_t Console::cursorShape() {
  Regs r;
  r.setAh(video_fn::kGetCursor);
  m_.interrupt(irq::kVideo, r);
  return r.cx;
}

FarPtr Console::screenCells() const { return m_.video().textBase(); }

}  // namespace pc
