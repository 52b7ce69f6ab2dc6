/*
 * Upper-cases by byte arithmetic, leaving bytes above 7Fh untouched, and gives decimal text of
 * 16-bit numbers.
 */
#include "setup/ui/text.h"

namespace oxsetup {

void upperCase(std::string& text) {
  constexpr uint8_t kFirst = 0x60, kLast = 0x7F, kShift = 0x20;
  for (char& c : text) {
    auto b = static_cast<uint8_t>(c);
    if (b >= kFirst && b <= kLast) c = static_cast<char>(b - kShift);
  }
}

std::string numberText(int16_t n) {
  return std::to_string(n);
}

}  // namespace oxsetup
