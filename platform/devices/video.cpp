/*
 * Emulates the display adapter's BIOS, keeping its mode, page and cursor state in the BIOS data
 * area and characters in text memory, so programs reading those bytes see what the methods use.
 * The constructor claims the CGA status port, installs service as the INT 10h handler and sets the
 * first mode; service decodes each call's registers into setMode, the cursor and page methods,
 * scroll and teletype. Only mono_ and tall_rows_ live in the object: the first limits the modes
 * setMode accepts, the second gives the rows of the 8x8 font. A bell character sounds through the
 * timer and speaker ports.
 */
#include "platform/devices/video.h"

#include "platform/core/bios_data.h"
#include "platform/core/cpu.h"
#include "platform/core/interrupts.h"
#include "platform/core/ports.h"

namespace pc {
namespace {

// The BIOS entry point, at the address an IBM PC keeps it.
constexpr FarPtr kBiosVideo{kBiosCodeSegment, 0xF065};
// The value every status read returns while the clock is in an odd period.
constexpr uint8_t kRetraceBits = 0x09;  // vertical and display-enable retrace

constexpr uint16_t kPageBytes80 = 0x1000;
constexpr uint16_t kPageBytes40 = 0x0800;
constexpr uint16_t kColorCursor = 0x0607;
constexpr uint16_t kMonoCursor = 0x0B0C;
constexpr uint16_t kCrtcColor = 0x3D4;
constexpr uint16_t kCrtcMono = 0x3B4;
constexpr uint16_t kBlankCell = 0x0720;
constexpr uint8_t kTextRows = 25;
constexpr uint8_t kCharHeightColor = 16;
constexpr uint8_t kCharHeightMono = 14;
constexpr uint8_t kCharHeight8x8 = 8;
constexpr uint16_t kTextMemoryBytes = 0x8000;
// Bit 7 of AL in a mode-set call; service strips it before the mode reaches setMode.
constexpr uint8_t kKeepMemory = 0x80;  // in the mode number of INT 10h 00h
// The bell of teletype output: 896 Hz for 31/64 of a second, as the BIOS sounds it.
constexpr uint16_t kBellDivisor = 1331;
// 31/64 s is 484.375 ms; 1193181 / 1331 ≈ 896 Hz.
constexpr uint32_t kBellMs = 484;
constexpr uint8_t kPitChannel2SquareWave = 0xB6;

// Modes 0 to 3 and 7 are the text modes; only these clear text memory on a mode set.
bool isTextMode(uint8_t mode) {
  return mode <= 3 || mode == 7;
}

}  // namespace

// mono_ is fixed here by the starting mode and never changes, so no later mode set moves between
// the colour and monochrome adapters.
Video::Video(Memory& memory, PortBus& ports, Processor& cpu, Clock& clock, uint8_t mode,
             uint8_t tall_rows)
    : memory_(memory), ports_(ports), clock_(clock), mono_(mode == 7), tall_rows_(tall_rows) {
  // Reads of the CGA status port reach in below.
  ports.claim({port::kCgaStatus}, *this);
  cpu.installInterrupt(irq::kVideo, kBiosVideo, [this](Regs& r) { service(r); });
  setMode(mode);
}

// The result flips every 1000 units of the clock's now(), so a loop waiting for either state of
// the bits ends within that time.
uint8_t Video::in(uint16_t) {
  // Retrace bits toggle so that programs polling for retrace never hang.
  return (clock_.now() / 1000) & 1 ? kRetraceBits : uint8_t{0};
}

uint8_t Video::mode() const {
  return memory_.read8(bda::at(bda::kVideoMode));
}
int Video::columns() const {
  return memory_.read16(bda::at(bda::kColumns));
}
// The BIOS data area holds rows minus one, so 24 there means 25 rows.
int Video::rows() const {
  return memory_.read8(bda::at(bda::kRowsMinusOne)) + 1;
}

// Goes by the mode byte in the BIOS data area rather than by mono_; setMode writes mode 7 there
// only on a monochrome adapter.
FarPtr Video::textBase() const {
  return {mode() == 7 ? kMonoTextSegment : kColorTextSegment, 0};
}

FarPtr Video::pageStart() const {
  return textBase() + memory_.read16(bda::at(bda::kPageOffset));
}

// Each cell is two bytes, character then attribute; column 5 of row 2 at 80 columns is (2 × 80 +
// 5) × 2 = 330 bytes into the page. The offset is cut to 16 bits, so it wraps within the page's
// segment.
uint16_t Video::cell(int column, int row) const {
  return memory_.read16(pageStart() + static_cast<uint16_t>((row * columns() + column) * 2));
}

// One column byte and one row byte per page; page 3's pair is at kCursorPos + 6. Masking to 0–7
// keeps any page byte within the eight pairs.
FarPtr Video::cursorSlot() const {
  const uint8_t page = memory_.read8(bda::at(bda::kActivePage)) & 7;
  return bda::at(static_cast<uint16_t>(bda::kCursorPos + page * 2));
}

int Video::cursorColumn() const {
  return memory_.read8(cursorSlot());
}
int Video::cursorRow() const {
  return memory_.read8(cursorSlot() + 1);
}

void Video::setCursor(int column, int row) {
  memory_.write8(cursorSlot(), static_cast<uint8_t>(column));
  memory_.write8(cursorSlot() + 1, static_cast<uint8_t>(row));
}

uint16_t Video::cursorShape() const {
  return memory_.read16(bda::at(bda::kCursorShape));
}

// Bit 5 of the start line hides the cursor; otherwise it shows only when the start line is not
// below the end line in their low five bits, so the colour default 0607h is visible and
// kHiddenCursor is not.
bool Video::cursorVisible() const {
  uint16_t shape = cursorShape();
  uint8_t start = shape >> 8, end = shape & 0xFF;
  if (start & 0x20) return false;
  return (start & 0x1F) <= (end & 0x1F);
}

// Writes every BIOS data field the other methods read, so after any mode set the page, all cursor
// positions, the cursor shape and the row count are back at their defaults.
void Video::setMode(uint8_t mode, bool keep_memory) {
  Memory& mem = memory_;
  // The adapter decides: a monochrome one runs only mode 7, and a colour one turns a request for 7
  // into 3.
  if (mono_ && mode != 7) mode = 7;
  if (!mono_ && mode == 7) mode = 3;
  mem.write8(bda::at(bda::kVideoMode), mode);
  // Only modes 0 and 1 are 40 columns wide, with pages half the size.
  const bool wide = mode != 0 && mode != 1;
  mem.write16(bda::at(bda::kColumns), wide ? 80 : 40);
  mem.write16(bda::at(bda::kPageSize), wide ? kPageBytes80 : kPageBytes40);
  mem.write16(bda::at(bda::kPageOffset), 0);
  for (int p = 0; p < 8; ++p)
    mem.write16(bda::at(static_cast<uint16_t>(bda::kCursorPos + 2 * p)), 0);
  mem.write16(bda::at(bda::kCursorShape), mono_ ? kMonoCursor : kColorCursor);
  mem.write8(bda::at(bda::kActivePage), 0);
  mem.write16(bda::at(bda::kCrtcPort), mono_ ? kCrtcMono : kCrtcColor);
  // Always 25 rows, which also undoes the taller screen of the 8x8 font.
  mem.write8(bda::at(bda::kRowsMinusOne), kTextRows - 1);
  mem.write16(bda::at(bda::kCharHeight), mono_ ? kCharHeightMono : kCharHeightColor);
  // The fill covers 32 KiB from textBase, all eight 80-column pages of 1000h bytes each.
  if (isTextMode(mode) && !keep_memory) {
    for (uint16_t off = 0; off < kTextMemoryBytes; off += 2)
      mem.write16(textBase() + off, kBlankCell);
  }
}

// Shared by scrollUp and scrollDown: every row of the window is either copied from the row lines
// away or, when that row lies outside the window, filled with spaces in attr. Only columns left to
// right change.
void Video::scroll(int left, int top, int right, int bottom, int lines, uint8_t attr, bool up) {
  const int height = bottom - top + 1;
  // A count of zero or one larger than the window blanks the whole window; a 5-row window scrolled
  // by 7 is simply cleared.
  if (lines <= 0 || lines > height) lines = height;
  Memory& mem = memory_;
  const FarPtr base = pageStart();
  const int cols = columns();
  auto at = [&](int c, int r) { return base + static_cast<uint16_t>((r * cols + c) * 2); };
  // Rows are copied in the order that never reads a row already overwritten.
  for (int i = 0; i < height; ++i) {
    // Up copies top to bottom from rows below, down copies bottom to top from rows above, so each
    // source is read before it is overwritten. Scrolling rows 0–24 up by 1, row 0 takes row 1, and
    // row 24, whose source 25 lies past the bottom, is blanked.
    const int r = up ? top + i : bottom - i;
    const int from = up ? r + lines : r - lines;
    const bool inside = up ? from <= bottom : from >= top;
    for (int c = left; c <= right; ++c)
      mem.write16(at(c, r), inside ? mem.read16(at(c, from)) : uint16_t(attr << 8 | ' '));
  }
}

void Video::scrollUp(int left, int top, int right, int bottom, int lines, uint8_t attr) {
  scroll(left, top, right, bottom, lines, attr, true);
}

void Video::scrollDown(int left, int top, int right, int bottom, int lines, uint8_t attr) {
  scroll(left, top, right, bottom, lines, attr, false);
}

// Works on the active page's cursor and stores the new cursor only at the end; a bell returns
// early and leaves the cursor where it was.
void Video::teletype(uint8_t ch) {
  int col = cursorColumn(), row = cursorRow();
  const int cols = columns(), last_row = rows() - 1;
  switch (ch) {
    case 0x07:
      bell();
      return;
    case 0x08:
      // Backspace only moves left, stops at column 0 and erases nothing.
      if (col > 0) --col;
      break;
    case 0x0D:
      col = 0;
      break;
    case 0x0A:
      ++row;
      break;
    default: {
      const FarPtr at = pageStart() + static_cast<uint16_t>((row * cols + col) * 2);
      // Only the character byte is written, so the cell keeps the attribute already there.
      memory_.write8(at, ch);
      if (++col >= cols) {
        col = 0;
        ++row;
      }
    }
  }
  // A line feed or wrap past the last row scrolls the whole screen up by one, the new line taking
  // the attribute of the last row's cell at the cursor column, and the cursor stays on that row.
  if (row > last_row) {
    const uint8_t attr =
        memory_.read8(pageStart() + static_cast<uint16_t>((last_row * cols + col) * 2 + 1));
    scrollUp(0, 0, cols - 1, last_row, 1, attr);
    row = last_row;
  }
  setCursor(col, row);
}

// Programs PIT channel 2 for a square wave at 1193181 / kBellDivisor, sets the speaker's gate and
// data bits in port 61h, waits kBellMs on the clock, then writes back the control byte read at the
// start, so the speaker ends as it was.
void Video::bell() {
  const uint8_t control = ports_.in(port::kSystemControl);
  ports_.out(port::kPitMode, kPitChannel2SquareWave);
  ports_.out(port::kPitChannel2, kBellDivisor & 0xFF);
  ports_.out(port::kPitChannel2, kBellDivisor >> 8);
  ports_.out(port::kSystemControl, control | port::kSpeakerGate | port::kSpeakerData);
  clock_.delayMs(kBellMs);
  ports_.out(port::kSystemControl, control);
}

// AH selects the function; any AH not listed returns with the registers untouched.
void Video::service(Regs& r) {
  Memory& mem = memory_;
  switch (r.ah()) {
    case video_fn::kSetMode:
      // AL bit 7 asks to keep text memory; the remaining bits are the mode.
      setMode(r.al() & ~kKeepMemory, r.al() & kKeepMemory);
      break;
    case video_fn::kSetCursorShape:
      mem.write16(bda::at(bda::kCursorShape), r.cx);
      break;
    case video_fn::kSetCursorPos:
      // DL is the column and DH the row, both 0-based, on the active page.
      setCursor(r.dl(), r.dh());
      break;
    case video_fn::kGetCursor:
      r.setDl(static_cast<uint8_t>(cursorColumn()));
      r.setDh(static_cast<uint8_t>(cursorRow()));
      r.cx = cursorShape();
      break;
    // The page offset is page × page size: page 2 at 80 columns starts 2000h bytes into text
    // memory. Each page's cursor position stays as it was.
    case video_fn::kSelectPage: {
      const uint8_t page = r.al() & 7;
      mem.write8(bda::at(bda::kActivePage), page);
      mem.write16(bda::at(bda::kPageOffset),
                  static_cast<uint16_t>(page * mem.read16(bda::at(bda::kPageSize))));
      break;
    }
    case video_fn::kScrollUp:
      // CH,CL is the window's top-left corner, DH,DL its bottom-right, AL the line count and BH
      // the fill attribute.
      scrollUp(r.cl(), r.ch(), r.dl(), r.dh(), r.al(), r.bh());
      break;
    case video_fn::kScrollDown:
      scrollDown(r.cl(), r.ch(), r.dl(), r.dh(), r.al(), r.bh());
      break;
    case video_fn::kReadCell:
      // AL gets the character and AH the attribute of the cell under the cursor.
      r.ax = cell(cursorColumn(), cursorRow());
      break;
    case video_fn::kWriteCell:
    // Both write CX copies of AL from the cursor on without moving it; 09h also writes BL as each
    // cell's attribute, 0Ah keeps the existing ones. A count of zero writes nothing.
    case video_fn::kWriteChar: {
      const FarPtr at =
          pageStart() + static_cast<uint16_t>((cursorRow() * columns() + cursorColumn()) * 2);
      for (uint16_t i = 0; i < r.cx; ++i) {
        mem.write8(at + static_cast<uint16_t>(2 * i), r.al());
        if (r.ah() == video_fn::kWriteCell)
          mem.write8(at + static_cast<uint16_t>(2 * i + 1), r.bl());
      }
      break;
    }
    case video_fn::kTeletype:
      teletype(r.al());
      break;
    case video_fn::kGetMode:
      r.setAl(mode());
      r.setAh(static_cast<uint8_t>(columns()));
      r.setBh(mem.read8(bda::at(bda::kActivePage)));
      break;
    case video_fn::kCharacterSet:
      if (mono_) break;  // a monochrome adapter has no character set services
      // The 8x8 font gives tall_rows_ rows of 8-line characters until the next mode set restores
      // 25 rows.
      if (r.al() == video_fn::kLoad8x8) {
        mem.write8(bda::at(bda::kRowsMinusOne), static_cast<uint8_t>(tall_rows_ - 1));
        mem.write16(bda::at(bda::kCharHeight), kCharHeight8x8);
      } else if (r.al() == video_fn::kFontInfo) {
        // CX is the character height and DL the rows minus one, both read back from the BIOS data
        // area; ES:BP is a fixed address, not a font.
        r.cx = mem.read16(bda::at(bda::kCharHeight));
        r.setDl(mem.read8(bda::at(bda::kRowsMinusOne)));
        r.es = kColorTextSegment;  // the font's address is nobody's business here
        r.bp = 0;
      }
      break;
    case video_fn::kAlternateSelect:
      // Only subfunction 10h on a colour adapter answers; otherwise the registers come back
      // unchanged.
      if (!mono_ && r.bl() == 0x10) {
        r.setBh(0);     // colour
        r.setBl(3);     // 256 KiB
        r.cx = 0x0009;  // switch settings of a VGA
      }
      break;
    default:
      break;
  }
}

}  // namespace pc
