#include "fonts/library/format.h"

#include <algorithm>
#include <cstring>

namespace oxfonts {

bool FontHeader::hasKey() const {
  return std::equal(kHeaderKey.begin(), kHeaderKey.end(), key);
}

std::string FontHeader::fontName() const {
  size_t length = std::min<size_t>(name[0], kMaxNameLength);
  return std::string(reinterpret_cast<const char*>(name + 1), length);
}

void FontHeader::setFontName(std::string_view text) {
  size_t length = std::min(text.size(), kMaxNameLength);
  name[0] = static_cast<uint8_t>(length);
  std::memcpy(name + 1, text.data(), length);
}

uint16_t FontHeader::dataSize() const {
  return data_size[0] | (data_size[1] << 8);
}

void FontHeader::setDataSize(uint16_t size) {
  data_size[0] = size & 0xFF;
  data_size[1] = size >> 8;
}

int16_t FontHeader::offset(int ch) const {
  int k = 2 * (ch - kFirstSymbol);
  return static_cast<int16_t>(offsets[k] | (offsets[k + 1] << 8));
}

void FontHeader::setOffset(int ch, int16_t value) {
  int k = 2 * (ch - kFirstSymbol);
  auto bits = static_cast<uint16_t>(value);
  offsets[k] = bits & 0xFF;
  offsets[k + 1] = bits >> 8;
}

FontHeader NewFontHeader(std::string_view name, uint8_t type, uint8_t spacing) {
  FontHeader h{};
  std::copy(kHeaderKey.begin(), kHeaderKey.end(), h.key);
  h.setFontName(name);
  h.type = type;
  h.spacing = spacing;
  h.setDataSize(0);
  for (int ch = kFirstSymbol; ch <= kLastSymbol; ++ch) h.setOffset(ch, kNoSymbol);
  return h;
}

}  // namespace oxfonts
