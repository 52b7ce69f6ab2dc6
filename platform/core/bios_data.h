// Fixed addresses of the PC: interrupt table, BIOS data area, video memory.
#pragma once
#include <cstdint>

#include "platform/core/memory.h"

namespace pc {

inline constexpr uint16_t kVectorTableSegment = 0x0000;
inline constexpr uint16_t kColorTextSegment = 0xB800;
inline constexpr uint16_t kMonoTextSegment = 0xB000;
inline constexpr uint16_t kBiosCodeSegment = 0xF000;
// An IRET in the BIOS: where every vector points until something is installed there.
inline constexpr FarPtr kBiosIret{kBiosCodeSegment, 0xFF53};

// BIOS data area, segment 0040h.
namespace bda {
inline constexpr uint16_t kSegment = 0x0040;
inline constexpr uint16_t kShiftFlags = 0x17;     // byte: see shift:: bits
inline constexpr uint16_t kShiftFlags2 = 0x18;    // byte: keys held (left Ctrl/Alt, locks)
inline constexpr uint16_t kKeyBufferHead = 0x1A;  // word: offset in segment 0040h
inline constexpr uint16_t kKeyBufferTail = 0x1C;  // word
inline constexpr uint16_t kKeyBuffer = 0x1E;      // 16 words
inline constexpr uint16_t kKeyBufferEnd = 0x3E;
inline constexpr uint16_t kVideoMode = 0x49;        // byte
inline constexpr uint16_t kColumns = 0x4A;          // word
inline constexpr uint16_t kPageSize = 0x4C;         // word, bytes per page
inline constexpr uint16_t kPageOffset = 0x4E;       // word, start of the active page
inline constexpr uint16_t kCursorPos = 0x50;        // 8 words: column low byte, row high byte
inline constexpr uint16_t kCursorShape = 0x60;      // word: end line low byte, start line high byte
inline constexpr uint16_t kActivePage = 0x62;       // byte
inline constexpr uint16_t kCrtcPort = 0x63;         // word
inline constexpr uint16_t kTickCount = 0x6C;        // dword
inline constexpr uint16_t kMidnight = 0x70;         // byte
inline constexpr uint16_t kKeyBufferStart = 0x80;   // word
inline constexpr uint16_t kKeyBufferLimit = 0x82;   // word
inline constexpr uint16_t kRowsMinusOne = 0x84;     // byte
inline constexpr uint16_t kCharHeight = 0x85;       // word
inline constexpr uint16_t kKeyboardStatus3 = 0x96;  // byte: bit 1 last code was E0h

inline constexpr FarPtr at(uint16_t offset) {
  return {kSegment, offset};
}
}  // namespace bda

// Bits of the shift flags byte at 0040:0017.
namespace shift {
inline constexpr uint8_t kRightShift = 0x01;
inline constexpr uint8_t kLeftShift = 0x02;
inline constexpr uint8_t kCtrl = 0x04;
inline constexpr uint8_t kAlt = 0x08;
inline constexpr uint8_t kScrollLock = 0x10;
inline constexpr uint8_t kNumLock = 0x20;
inline constexpr uint8_t kCapsLock = 0x40;
inline constexpr uint8_t kInsert = 0x80;
}  // namespace shift

inline constexpr uint32_t kTicksPerDay = 0x1800B0;

}  // namespace pc
