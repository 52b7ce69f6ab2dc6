/*
 * Builds an empty font header with its key, name, type and spacing, no data, and no symbol
 * offsets.
 */
#include "fonts/library/format.h"

namespace oxfonts {

FontHeader NewFontHeader(std::string_view name, uint8_t type, uint8_t spacing) {
  FontHeader h{};
  h.key = kHeaderKey;
  h.setFontName(name);
  h.type = type;
  h.spacing = spacing;
  h.setDataSize(0);
  for (int ch = kFirstSymbol; ch <= kLastSymbol; ++ch) h.setOffset(ch, kNoSymbol);
  return h;
}

}  // namespace oxfonts
