#include "platform/core/keys.h"

namespace pc {
namespace {

// Characters of the unshifted and shifted US keys, by make code.
constexpr char kPlain[] =
    "\0\x1b"
    "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./";
constexpr char kShifted[] =
    "\0\x1b"
    "!@#$%^&*()_+\b\tQWERTYUIOP{}\r\0ASDFGHJKL:\"~\0|ZXCVBNM<>?";
constexpr int kKeys = sizeof kPlain - 1;

// The keys named in keys.h stand where the tables have them.
static_assert(kPlain[scan::kEsc] == 0x1B && kPlain[scan::kBackspace] == '\b' &&
              kPlain[scan::kTab] == '\t' && kPlain[scan::kEnter] == '\r');
static_assert(kPlain[scan::k1] == '1' && kPlain[scan::k2] == '2' && kPlain[scan::k6] == '6' &&
              kPlain[scan::k0] == '0' && kPlain[scan::kMinus] == '-');
static_assert(kPlain[scan::kQ] == 'q' && kPlain[scan::kA] == 'a' && kPlain[scan::kZ] == 'z');
static_assert(kPlain[scan::kLeftBracket] == '[' && kPlain[scan::kRightBracket] == ']' &&
              kPlain[scan::kBackslash] == '\\' && kPlain[scan::kSlash] == '/');
static_assert(kPlain[scan::kCtrl] == 0 && kPlain[scan::kLeftShift] == 0);

}  // namespace

std::optional<Stroke> strokeForChar(uint8_t ch) {
  if (ch == ' ') return Stroke{scan::kSpace};
  // Zero marks the places of keys without a character (Ctrl, left Shift).
  for (int s = 1; s < kKeys && ch != 0; ++s) {
    if (static_cast<uint8_t>(kPlain[s]) == ch) return Stroke{static_cast<uint8_t>(s)};
    if (static_cast<uint8_t>(kShifted[s]) == ch && ch >= 0x20)
      return Stroke{static_cast<uint8_t>(s), false, mod::kShift};
  }
  // The BIOS gives these with Ctrl whatever the Shift keys say; a typist holds Ctrl alone.
  auto ctrl = [](uint8_t s) { return Stroke{s, false, mod::kCtrl}; };
  if (ch >= 0x01 && ch <= 0x1A) {
    for (int s = 1; s < kKeys; ++s) {
      if (kPlain[s] == static_cast<char>('a' + ch - 1)) return ctrl(static_cast<uint8_t>(s));
    }
  }
  switch (ch) {
    case 0x00:
      return ctrl(scan::k2);
    case 0x1C:
      return ctrl(scan::kBackslash);
    case 0x1D:
      return ctrl(scan::kRightBracket);
    case 0x1E:
      return ctrl(scan::k6);
    case 0x1F:
      return ctrl(scan::kMinus);
    default:
      return std::nullopt;
  }
}

Stroke greyKey(uint8_t scan_code, uint8_t mods) {
  return Stroke{scan_code, true, mods};
}

}  // namespace pc
