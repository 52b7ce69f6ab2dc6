// The display adapter and its BIOS (INT 10h): text modes, cursor, pages, the 8x8 font.
#pragma once
#include <cstdint>

#include "platform/core/clock.h"
#include "platform/core/cpu.h"
#include "platform/core/memory.h"
#include "platform/core/port_bus.h"
#include "platform/core/processor.h"

namespace pc {

class Video final : private PortDevice {
 public:
  // `mode` 7 builds a monochrome adapter; `tall_rows` are the text rows of the 8x8 font.
  Video(Memory& memory, PortBus& ports, Processor& cpu, Clock& clock, uint8_t mode,
        uint8_t tall_rows);
  void service(Regs& r);  // INT 10h

  // As INT 10h 00h: 25 rows, the screen cleared unless `keep_memory` (bit 7 of the mode).
  void setMode(uint8_t mode, bool keep_memory = false);
  uint8_t mode() const;
  int columns() const;
  int rows() const;  // from 0040:0084
  bool monochrome() const { return mono_; }
  FarPtr textBase() const;                   // B000:0000 in mode 7, B800:0000 otherwise
  FarPtr pageStart() const;                  // the active page
  uint16_t cell(int column, int row) const;  // 0-based, active page
  int cursorColumn() const;                  // 0-based, active page
  int cursorRow() const;
  void setCursor(int column, int row);
  uint16_t cursorShape() const;  // start line high byte, end line low byte
  bool cursorVisible() const;    // start line without bit 5 and not above 1Fh
  // Teletype output (INT 10h 0Eh) on the active page: BEL (the speaker's bell), BS, CR, LF,
  // wrap and scroll.
  void teletype(uint8_t ch);
  void bell();
  // Scrolls the window (0-based, inclusive) up by `lines` (0 clears it), filling with `attr`.
  void scrollUp(int left, int top, int right, int bottom, int lines, uint8_t attr);
  void scrollDown(int left, int top, int right, int bottom, int lines, uint8_t attr);

 private:
  uint8_t in(uint16_t port) override;  // the CGA status register
  void scroll(int left, int top, int right, int bottom, int lines, uint8_t attr, bool up);
  FarPtr cursorSlot() const;
  Memory& memory_;
  PortBus& ports_;
  Clock& clock_;
  bool mono_;
  uint8_t tall_rows_;
};

// INT 10h function numbers (AH) and the subfunctions (AL) the programs use.
namespace video_fn {
inline constexpr uint8_t kSetMode = 0x00;
inline constexpr uint8_t kSetCursorShape = 0x01;
inline constexpr uint8_t kSetCursorPos = 0x02;
inline constexpr uint8_t kGetCursor = 0x03;
inline constexpr uint8_t kSelectPage = 0x05;
inline constexpr uint8_t kScrollUp = 0x06;
inline constexpr uint8_t kScrollDown = 0x07;
inline constexpr uint8_t kReadCell = 0x08;
inline constexpr uint8_t kWriteCell = 0x09;
inline constexpr uint8_t kWriteChar = 0x0A;
inline constexpr uint8_t kTeletype = 0x0E;
inline constexpr uint8_t kGetMode = 0x0F;
inline constexpr uint8_t kCharacterSet = 0x11;
inline constexpr uint8_t kLoad8x8 = 0x12;   // with kCharacterSet
inline constexpr uint8_t kFontInfo = 0x30;  // with kCharacterSet
inline constexpr uint8_t kAlternateSelect = 0x12;
inline constexpr uint16_t kHiddenCursor = 0x2000;  // start line with bit 5 set
}  // namespace video_fn

}  // namespace pc
