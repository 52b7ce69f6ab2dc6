// The font library file: a 20-byte signature, then the fonts back to back, each a 213-byte
// header followed by its symbol data. A single exported font file has the same layout.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/le_fields.h"

namespace oxfonts {

inline constexpr size_t kSignatureSize = 20;
// A length byte (19), the text, and the end-of-file mark that stops a DOS TYPE.
inline constexpr std::array<uint8_t, kSignatureSize> kSignature = {
    0x13, 'O', 'r', 'n', 'a', 't', 'e', 'x', ' ', 'F',
    'O',  'N', 'T', 'S', ' ', 'f', 'i', 'l', 'e', 0x1A};
inline constexpr size_t kFirstFontPosition = kSignatureSize;

inline constexpr size_t kHeaderKeySize = 4;
inline constexpr std::array<uint8_t, kHeaderKeySize> kHeaderKey = {0x55, 0xAA, 0x00, 0xFF};

// Limits.
inline constexpr int kMaxFonts = 34;
inline constexpr int kFirstSymbol = 33;                              // '!'
inline constexpr int kLastSymbol = 126;                              // '~'
inline constexpr int kSymbolCount = kLastSymbol - kFirstSymbol + 1;  // 94
inline constexpr size_t kMaxNameLength = 12;
inline constexpr uint16_t kMaxDataSize = 35156;
// One byte more than the data may use: the integrity check may terminate a last symbol there.
inline constexpr size_t kDataBufferSize = kMaxDataSize + 1;
inline constexpr int kMaxSymbolLength = 375;  // from its offset through its terminator
inline constexpr int kGridWidth = 30;
inline constexpr int kGridHeight = 12;

// Font types.
inline constexpr uint8_t kOutlineFont = 0;
inline constexpr uint8_t kBlockFont = 1;
inline constexpr uint8_t kColorFont = 2;
inline constexpr uint8_t kLastFontType = kColorFont;

// The spacing byte is the number of blanks between typed symbols plus one.
inline constexpr uint8_t kMinSpacing = 1;
inline constexpr uint8_t kMaxSpacing = 41;
inline constexpr uint8_t kDefaultSpacing = 2;  // one blank

inline constexpr int16_t kNoSymbol = -1;  // symbol offset of a character without a symbol

// Bytes of the encoded symbols. A symbol is a width byte, a height byte, then its rows up to
// the terminator.
inline constexpr size_t kSymbolRowsStart = 2;
inline constexpr uint8_t kSymbolTerminator = 0x00;
inline constexpr uint8_t kLineEnd = 0x0D;
inline constexpr uint8_t kDescenderMark = 0x26;  // '&'
inline constexpr uint8_t kSolidSpace = 0xFF;

// The 213-byte font header, byte for byte as on disk.
struct FontHeader {
  std::array<uint8_t, kHeaderKeySize> key;
  pc::PString<kMaxNameLength> name;  // the length byte may say more than 12: it is not trusted
  std::array<uint8_t, 4> reserved;   // carry nothing; new fonts write zero
  uint8_t type;
  uint8_t spacing;
  pc::Le16 data_size;
  std::array<pc::LeS16, kSymbolCount> offsets;  // per character 33..126, kNoSymbol for none

  bool hasKey() const { return key == kHeaderKey; }
  std::string fontName() const { return name.text(); }  // at most 12 characters
  void setFontName(std::string_view text) { name.set(text); }
  uint16_t dataSize() const { return data_size; }
  void setDataSize(uint16_t size) { data_size = size; }
  int16_t offset(int ch) const { return offsets[ch - kFirstSymbol]; }  // ch from 33 to 126
  void setOffset(int ch, int16_t value) { offsets[ch - kFirstSymbol] = value; }
};
inline constexpr size_t kHeaderSize = 213;
static_assert(sizeof(FontHeader) == kHeaderSize && alignof(FontHeader) == 1);
static_assert(offsetof(FontHeader, name) == 4);
static_assert(offsetof(FontHeader, reserved) == 17);
static_assert(offsetof(FontHeader, type) == 21);
static_assert(offsetof(FontHeader, spacing) == 22);
static_assert(offsetof(FontHeader, data_size) == 23);
static_assert(offsetof(FontHeader, offsets) == 25);

// Offsets of the header fields, for code that works on raw bytes.
inline constexpr size_t kNameField = offsetof(FontHeader, name);
inline constexpr size_t kTypeField = offsetof(FontHeader, type);
inline constexpr size_t kSpacingField = offsetof(FontHeader, spacing);
inline constexpr size_t kDataSizeField = offsetof(FontHeader, data_size);
inline constexpr size_t kOffsetTableField = offsetof(FontHeader, offsets);

// A new, empty font: key, name, zero reserved bytes, no data, every offset -1.
FontHeader NewFontHeader(std::string_view name, uint8_t type, uint8_t spacing);

}  // namespace oxfonts
