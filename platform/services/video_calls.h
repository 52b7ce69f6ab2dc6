// The BIOS video services a program calls, as C++ functions. Every call goes through the INT 10h
// vector, so a resident program that hooks it sees it.
#pragma once
#include <cstdint>
#include <optional>

namespace pc {

class Machine;

class VideoCalls {
 public:
  explicit VideoCalls(Machine& m) : m_(m) {}

  uint8_t mode();                       // 0Fh: AL
  void setMode(uint8_t mode);           // 00h; bit 7 keeps the screen's memory
  void setCursorShape(uint16_t shape);  // 01h: start line high byte, end line low byte
  void selectPage(uint8_t page);        // 05h
  uint16_t readCell(uint8_t page = 0);  // 08h at the cursor: character low, attribute high
  // 11h 12h: the 8x8 character set, which puts an EGA or VGA into its tallest text mode.
  void load8x8Font(uint8_t block = 0);
  // 11h 30h: the rows on the screen as the font information gives them; nothing when the
  // adapter has no such service (a monochrome adapter leaves DL as it went in, 0).
  std::optional<uint16_t> fontInfoRows();

 private:
  Machine& m_;
};

}  // namespace pc
