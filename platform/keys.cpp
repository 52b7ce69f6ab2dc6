/*
 * Turns a character into the US key stroke that types it: plain key, then shifted key, then Ctrl
 * with a letter, searching tables whose index is the make code. greyKey builds a stroke with its
 * second field set.
 */
#include "platform/keys.h"

#include <cstring>

namespace pc {
namespace {

// Characters of the unshifted and shifted US keys, by make code.
constexpr char kPlain[] = "\0\x1b" "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./";
constexpr char kShifted[] = "\0\x1b" "!@#$%^&*()_+\b\tQWERTYUIOP{}\r\0ASDFGHJKL:\"~\0|ZXCVBNM<>?";
// The size less the terminating null; the literals are split after the escape so that the hex
// escape does not swallow the digits after it.
constexpr int kKeys = sizeof kPlain - 1;

}  // namespace

std::optional<Stroke> strokeForChar(uint8_t ch) {
  if (ch == ' ') return Stroke{scan::kSpace};
  // Zero is refused first, because both tables hold zero bytes at keys that type nothing and the
  // search would match one.
  if (ch == 0) return std::nullopt;
  for (int s = 1; s < kKeys; ++s) {
    if (static_cast<uint8_t>(kPlain[s]) == ch) return Stroke{static_cast<uint8_t>(s)};
    if (static_cast<uint8_t>(kShifted[s]) == ch && ch >= 0x20)
      return Stroke{static_cast<uint8_t>(s), false, mod::kShift};
  }
  // Reached only when no table matched, so 0x08, 0x09 and 0x0D keep their own keys; 0x03 gives
  // Ctrl with the c key.
  if (ch >= 0x01 && ch <= 0x1A) {  // Ctrl with a letter
    for (int s = 1; s < kKeys; ++s) {
      if (kPlain[s] == static_cast<char>('a' + ch - 1)) return Stroke{static_cast<uint8_t>(s), false, mod::kCtrl};
    }
  }
  switch (ch) {
    case 0x1C: return Stroke{0x2B, false, mod::kCtrl};
    case 0x1D: return Stroke{0x1B, false, mod::kCtrl};
    case 0x1E: return Stroke{0x07, false, static_cast<uint8_t>(mod::kCtrl | mod::kShift)};
    case 0x1F: return Stroke{0x0C, false, static_cast<uint8_t>(mod::kCtrl | mod::kShift)};
    default: return std::nullopt;
  }
}

Stroke greyKey(uint8_t scan_code, uint8_t mods) { return Stroke{scan_code, true, mods}; }

}  // namespace pc
