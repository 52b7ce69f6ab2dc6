// Scan codes of the US keyboard (set 1) and key strokes as a typist makes them.
#pragma once
#include <cstdint>
#include <optional>

namespace pc {

namespace scan {
inline constexpr uint8_t kEsc = 0x01;
inline constexpr uint8_t k1 = 0x02;
inline constexpr uint8_t k2 = 0x03;
inline constexpr uint8_t k6 = 0x07;
inline constexpr uint8_t k0 = 0x0B;
inline constexpr uint8_t kMinus = 0x0C;
inline constexpr uint8_t kBackspace = 0x0E;
inline constexpr uint8_t kTab = 0x0F;
inline constexpr uint8_t kQ = 0x10;
inline constexpr uint8_t kLeftBracket = 0x1A;
inline constexpr uint8_t kRightBracket = 0x1B;
inline constexpr uint8_t kEnter = 0x1C;
inline constexpr uint8_t kCtrl = 0x1D;
inline constexpr uint8_t kA = 0x1E;
inline constexpr uint8_t kLeftShift = 0x2A;
inline constexpr uint8_t kBackslash = 0x2B;
inline constexpr uint8_t kZ = 0x2C;
inline constexpr uint8_t kSlash = 0x35;  // with E0h: the keypad's /
inline constexpr uint8_t kRightShift = 0x36;
inline constexpr uint8_t kKeypadStar = 0x37;
inline constexpr uint8_t kAlt = 0x38;
inline constexpr uint8_t kSpace = 0x39;
inline constexpr uint8_t kCapsLock = 0x3A;
inline constexpr uint8_t kF1 = 0x3B;
inline constexpr uint8_t kF10 = 0x44;
inline constexpr uint8_t kNumLock = 0x45;
inline constexpr uint8_t kScrollLock = 0x46;
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPgUp = 0x49;
inline constexpr uint8_t kKeypadMinus = 0x4A;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kKeypad5 = 0x4C;
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kKeypadPlus = 0x4E;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPgDn = 0x51;
inline constexpr uint8_t kIns = 0x52;
inline constexpr uint8_t kDel = 0x53;
inline constexpr uint8_t kF11 = 0x57;
inline constexpr uint8_t kF12 = 0x58;
inline constexpr uint8_t kRelease = 0x80;         // added to a make code
inline constexpr uint8_t kExtendedPrefix = 0xE0;  // grey keys and the right Ctrl and Alt
inline constexpr uint8_t fKey(int n) {
  return n <= 10 ? kF1 + n - 1 : kF11 + n - 11;
}
}  // namespace scan

// Modifiers held around a stroke.
namespace mod {
inline constexpr uint8_t kShift = 0x01;  // left Shift
inline constexpr uint8_t kCtrl = 0x02;
inline constexpr uint8_t kAlt = 0x04;
inline constexpr uint8_t kRightShift = 0x08;
}  // namespace mod

struct Stroke {
  uint8_t scan = 0;
  bool extended = false;  // sent with the E0h prefix (grey arrows, Home, End, ...)
  uint8_t mods = 0;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

// The stroke that types a code page 437 character on a US keyboard: printable ASCII, Enter
// (0Dh), Tab, Backspace, Esc, and the other control characters as the BIOS makes them with Ctrl
// alone: Ctrl-2 00h, Ctrl-A to Ctrl-Z 01h-1Ah, Ctrl-backslash 1Ch, Ctrl-] 1Dh, Ctrl-6 1Eh and
// Ctrl-minus 1Fh. Other characters are not on keys. The letter, digit and punctuation keys are
// named by the character they type: strokeForChar('x')->scan.
std::optional<Stroke> strokeForChar(uint8_t ch);
// Grey keys by scan code (arrows, Home, End, PgUp, PgDn, Ins, Del): the stroke with E0h.
Stroke greyKey(uint8_t scan_code, uint8_t mods = 0);

}  // namespace pc
