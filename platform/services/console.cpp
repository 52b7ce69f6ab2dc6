/*
 * Builds the console on the machine's video and keyboard. The window is kept in 1-based screen
 * coordinates, but the cursor position is read from Video and set back there on each operation, so
 * INT 10h moves and written text share one cursor. Glyphs go straight into video memory at the
 * page start, while cursor moves, the bell and keys go through the BIOS interrupts. LineEditor
 * knows nothing of the console: readLine hands it readKey and write.
 */
#include "platform/services/console.h"

#include <algorithm>

#include "platform/core/bios_data.h"
#include "platform/core/cpu.h"
#include "platform/core/interrupts.h"
#include "platform/core/keys.h"
#include "platform/core/ports.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/video.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {
constexpr uint8_t kPitChannel2SquareWave = 0xB6;
constexpr uint32_t kLowestTone = 18;  // Hz: lower pitches do nothing
}  // namespace

Console::Console(Machine& m) : m_(m) {
  // The window starts as the screen the video reports, so the 80-by-25 defaults give way to other
  // sizes, such as 50 rows.
  right_ = m.video().columns();
  bottom_ = screenRows();
}

int Console::screenRows() const {
  return m_.video().rows();
}

void Console::window(int left, int top, int right, int bottom) {
  // A rectangle that is empty or runs off the screen is ignored, and the old window stays.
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
  const int col = left_ + x - 1, row = top_ + y - 1;
  // In a window with left 10, x = 1 is screen column 10, sent to the BIOS as column 9; a position
  // outside the window is ignored.
  if (x < 1 || y < 1 || col > right_ || row > bottom_) return;
  Regs r;
  r.setAh(video_fn::kSetCursorPos);
  r.setDl(static_cast<uint8_t>(col - 1));
  r.setDh(static_cast<uint8_t>(row - 1));
  m_.interrupt(irq::kVideo, r);
}

int Console::whereX() const {
  // The 0-based BIOS column plus 1 is the screen column, less left_ - 1 gives the window column:
  // with left 10, BIOS column 9 gives 1.
  return m_.video().cursorColumn() + 2 - left_;
}
int Console::whereY() const {
  return m_.video().cursorRow() + 2 - top_;
}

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
      // Backspace only moves left, never past the window's left edge, and erases nothing; erasing
      // takes "\b \b".
      if (col > left_) --col;
      break;
    case 0x0A:
      ++row;
      break;
    case 0x0D:
      col = left_;
      break;
    default: {
      const FarPtr at =
          v.pageStart() + static_cast<uint16_t>(((row - 1) * v.columns() + col - 1) * 2);
      m_.memory().write16(at, static_cast<uint16_t>(attr_ << 8 | ch));
      if (++col > right_) {
        col = left_;
        ++row;
      }
    }
  }
  // A line feed or wrap below the window scrolls only the window up one line, with the new line
  // blank in the current attribute; the cursor stays on the bottom row.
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
  m_.video().scrollUp(left_ - 1, top_ - 1, right_ - 1, bottom_ - 1, 0, attr_);
  gotoXY(1, 1);
}

void Console::clearToEndOfLine() {
  Video& v = m_.video();
  const int row = v.cursorRow();
  // The cursor is 0-based while right_ is 1-based, so col < right_ runs through the window's last
  // column; the cursor does not move.
  for (int col = v.cursorColumn(); col < right_; ++col)
    m_.memory().write16(v.pageStart() + static_cast<uint16_t>((row * v.columns() + col) * 2),
                        static_cast<uint16_t>(attr_ << 8 | ' '));
}

void Console::insertLine() {
  Video& v = m_.video();
  // Lines from the cursor row down move one lower, the window's bottom line is lost and a blank
  // line opens at the cursor.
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
  // An extended key comes back with AL 0 and its scan code in AH, which is kept and returned on
  // the next call.
  if (r.al() == 0) pending_scan_ = r.ah();
  return r.al();
}

bool Console::keyPressed() {
  // A held scan code counts as a key, so keyPressed and readKey agree; otherwise the peek reports
  // no key with the zero flag set.
  if (pending_scan_) return true;
  Regs r;
  r.setAh(keyboard_fn::kPeek);
  m_.interrupt(irq::kKeyboardService, r);
  return !r.zero();
}

std::string Console::readLine(size_t max, LineHistory* history) {
  // Keys come through readKey, so extended keys reach the editor as 0, then the scan code. The
  // echo goes through write, whose backspace lets the editor erase.
  LineEditor editor([this] { return readKey(); }, [this](std::string_view text) { write(text); });
  std::string line = editor.read(max, history);
  write("\r\n");
  return line;
}

void LineHistory::add(std::string_view line) {
  // When the history is full, the oldest line is dropped first.
  if (line.empty() || capacity_ == 0 || (!lines_.empty() && lines_.back() == line)) return;
  if (lines_.size() == capacity_) lines_.pop_front();
  lines_.emplace_back(line);
}

void LineEditor::replace(std::string& line, std::string_view with) {
  std::string echo;
  // Each "\b \b" steps back, blanks the cell and steps back again, so the old line leaves the
  // screen before the new one is echoed.
  for (size_t i = 0; i < line.size(); ++i) echo += "\b \b";
  echo += with;
  echo_(echo);
  line = with;
}

std::string LineEditor::read(size_t max, LineHistory* history) {
  constexpr uint8_t kEnter = 0x0D, kBackspace = 0x08, kEscape = 0x1B;
  constexpr uint8_t kRecallRest = scan::fKey(3);
  std::string line;
  // Where Up and Down stand in the history: its size is the fresh line below the newest.
  size_t recalled = history ? history->size() : 0;
  for (;;) {
    const uint8_t ch = key_();
    if (ch == kEnter) break;
    if (ch == 0) {
      const uint8_t code = key_();
      // Without a history the scan code is read and dropped, so no extended key does anything.
      if (!history || history->size() == 0) continue;
      if (code == kRecallRest) {
        const std::string& previous = history->at(history->size() - 1);
        if (previous.size() > line.size()) {
          // Only what the previous line has beyond the typed length is added, cut so the line
          // stays within max: with "XY" typed after "abcdef", "cdef" is added.
          const std::string rest = previous.substr(line.size(), max - std::min(max, line.size()));
          line += rest;
          echo_(rest);
        }
      } else if (code == scan::kUp && recalled > 0) {
        replace(line, std::string_view(history->at(--recalled)).substr(0, max));
      } else if (code == scan::kDown && recalled < history->size()) {
        ++recalled;
        replace(line, recalled == history->size()
                          ? std::string_view()
                          : std::string_view(history->at(recalled)).substr(0, max));
      }
      continue;
    }
    if (ch == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        echo_("\b \b");
      }
      continue;
    }
    if (ch == kEscape) {
      replace(line, {});
      continue;
    }
    // Control characters and characters past max are dropped without echo.
    if (ch < 0x20 || line.size() >= max) continue;
    line.push_back(static_cast<char>(ch));
    echo_(std::string_view(line).substr(line.size() - 1));
  }
  if (history) history->add(line);
  return line;
}

void Console::delay(uint32_t ms) {
  m_.delayMs(ms);
}

void Console::sound(uint32_t hz) {
  if (hz <= kLowestTone) return;  // the divisor would not fit the timer's 16 bits
  // After the mode byte, the divisor goes to channel 2 low byte first, then high byte.
  const uint32_t divisor = port::kPitClockHz / hz;
  m_.out(port::kPitMode, kPitChannel2SquareWave);
  m_.out(port::kPitChannel2, static_cast<uint8_t>(divisor));
  m_.out(port::kPitChannel2, static_cast<uint8_t>(divisor >> 8));
  m_.out(port::kSystemControl,
         m_.in(port::kSystemControl) | port::kSpeakerGate | port::kSpeakerData);
}

void Console::noSound() {
  // Clears only the two speaker bits, keeping the rest of the port as read.
  m_.out(port::kSystemControl, static_cast<uint8_t>(m_.in(port::kSystemControl) &
                                                    ~(port::kSpeakerGate | port::kSpeakerData)));
}

void Console::setCursorShape(uint16_t shape) {
  Regs r;
  r.setAh(video_fn::kSetCursorShape);
  r.cx = shape;
  m_.interrupt(irq::kVideo, r);
}

uint16_t Console::cursorShape() {
  Regs r;
  r.setAh(video_fn::kGetCursor);
  m_.interrupt(irq::kVideo, r);
  return r.cx;
}

FarPtr Console::screenCells() const {
  return m_.video().textBase();
}

}  // namespace pc
