// The character set of the user's locale: how each code page 437 character is written to the
// terminal, and which character a typed byte stands for. UTF-8 holds every character; a
// one-byte set (ISO-8859-x, or plain ASCII under the C locale) holds some, and the rest are
// drawn from the terminal's line-drawing set or as an ASCII stand-in.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace term {

struct Charset {
  bool utf8 = true;
  // One-byte sets: the bytes that write each code page 437 character, empty where the set
  // lacks it (the renderer then uses the line-drawing set or the stand-in).
  std::array<std::string, 256> own;
  // One-byte sets: the code page 437 character each typed byte 80h-FFh stands for, 0 for none.
  std::array<uint8_t, 128> typed{};
};

// The set named as nl_langinfo(CODESET) names it ("UTF-8", "ISO-8859-1", "ANSI_X3.4-1968").
Charset charsetNamed(std::string_view codeset);

// The character set of the locale the environment selects (LC_ALL, LC_CTYPE, LANG).
Charset localeCharset();

// The ASCII character that stands in for a code page 437 character where neither the locale's
// set nor the line-drawing set draws it: the nearest in shape, as oxbanner's FIGlet fonts have
// it, and ? where none comes near.
char standIn(uint8_t ch);

}  // namespace term
