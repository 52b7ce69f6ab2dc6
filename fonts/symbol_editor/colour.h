// The editor's colour as a foreground of 0 to 31 (16 to 31 blink) and a background of 0 to 7.
#pragma once
#include <cstdint>

namespace oxfonts {

inline constexpr int kForegrounds = 32;
inline constexpr int kBackgrounds = 8;

struct SplitColour {
  int foreground;
  int background;
};

inline SplitColour SplitColor(uint8_t colour) {
  return {(colour & 0x80) / 8 + (colour & 0x0F), (colour / 16) & 0x07};
}

inline uint8_t JoinColor(SplitColour c) {
  return static_cast<uint8_t>(c.background * 16 + (c.foreground & 0x10) * 8 +
                              (c.foreground & 0x0F));
}

}  // namespace oxfonts
