#include "platform/terminal/charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <optional>

#include "platform/core/cp437.h"

namespace term {
namespace {

constexpr size_t kHighBytes = 128;

// The bytes a converter to the set writes UTF-8 `utf8` with, nothing where the set lacks it.
std::optional<std::string> encode(iconv_t to, std::string utf8) {
  char out[8];
  char* in_p = utf8.data();
  size_t in_left = utf8.size();
  char* out_p = out;
  size_t out_left = sizeof out;
  iconv(to, nullptr, nullptr, nullptr, nullptr);
  if (iconv(to, &in_p, &in_left, &out_p, &out_left) == static_cast<size_t>(-1) || in_left != 0)
    return std::nullopt;
  return std::string(out, static_cast<size_t>(out_p - out));
}

// The Unicode character a byte of `codeset` stands for, 0 for none.
char32_t decodeByte(iconv_t from, uint8_t byte) {
  char in[1] = {static_cast<char>(byte)};
  char32_t out = 0;
  char* in_p = in;
  size_t in_left = 1;
  char* out_p = reinterpret_cast<char*>(&out);
  size_t out_left = sizeof out;
  iconv(from, nullptr, nullptr, nullptr, nullptr);
  if (iconv(from, &in_p, &in_left, &out_p, &out_left) == static_cast<size_t>(-1)) return 0;
  return out;
}

bool isUtf8(std::string_view codeset) {
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8";
}

}  // namespace

Charset charsetNamed(std::string_view codeset) {
  Charset set;
  if (isUtf8(codeset)) return set;
  set.utf8 = false;
  const std::string name(codeset);
  const iconv_t to = iconv_open(name.c_str(), "UTF-8");
  const iconv_t from = iconv_open("UTF-32LE", name.c_str());
  for (int ch = 0; ch < 256; ++ch) {
    const char32_t u = pc::cp437::toUnicode(static_cast<uint8_t>(ch));
    if (u >= 0x20 && u < 0x7F) {
      set.own[static_cast<size_t>(ch)] = std::string(1, static_cast<char>(u));
    } else if (to != reinterpret_cast<iconv_t>(-1)) {
      // A one-byte set writes at most one byte a character; anything longer is not one.
      if (auto bytes = encode(to, pc::cp437::toUtf8(static_cast<uint8_t>(ch)));
          bytes && bytes->size() == 1 && static_cast<uint8_t>((*bytes)[0]) >= 0xA0)
        set.own[static_cast<size_t>(ch)] = *bytes;
    }
  }
  if (from != reinterpret_cast<iconv_t>(-1)) {
    for (size_t i = 0; i < kHighBytes; ++i) {
      const char32_t u = decodeByte(from, static_cast<uint8_t>(0x80 + i));
      if (u == 0xA0) {
        set.typed[i] = 0xFF;  // the no-break space: the PC's blank FFh
      } else if (u != 0) {
        if (const auto pc = pc::cp437::fromUnicode(u); pc && *pc >= 0x80) set.typed[i] = *pc;
      }
    }
    iconv_close(from);
  }
  if (to != reinterpret_cast<iconv_t>(-1)) iconv_close(to);
  return set;
}

Charset localeCharset() {
  // Only the character type follows the environment; numbers and messages stay as they were.
  std::setlocale(LC_CTYPE, "");
  return charsetNamed(nl_langinfo(CODESET));
}

char standIn(uint8_t ch) {
  return pc::cp437::toAscii(ch, '?');
}

}  // namespace term
