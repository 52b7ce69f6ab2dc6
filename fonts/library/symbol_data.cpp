/*
 * Changes the current font's data as a whole. SetDataSize keeps the header's size and the
 * directory entry's size equal. RemoveDataBytes closes a gap in the data and lowers the offsets
 * behind it.
 */
#include "fonts/library/symbol_data.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace oxfonts {

void SetDataSize(Library& lib, uint16_t size) {
  lib.header.setDataSize(size);
  if (lib.current_font >= 1 && lib.current_font <= kMaxFonts) {
    lib.entry(lib.current_font).data_size = size;
  }
}

void RemoveDataBytes(Library& lib, uint16_t start, uint16_t count) {
  const uint16_t size = lib.header.dataSize();
  if (start >= size || count == 0) return;
  // The count is cut to the bytes left: with size 100, start 90 and count 20, ten bytes go and
  // memmove moves nothing.
  count = std::min<uint16_t>(count, size - start);
  std::memmove(lib.data.data() + start, lib.data.data() + start + count, size - start - count);
  for (int c = kFirstSymbol; c <= kLastSymbol; ++c) {
    const int32_t offset = lib.header.offset(c);
    if (offset > start) {
      // An offset into the removed bytes may fall below zero; it must not wrap into the data.
      const int32_t lowered = std::max<int32_t>(offset - count, INT16_MIN);
      lib.header.setOffset(c, static_cast<int16_t>(lowered));
    }
  }
  SetDataSize(lib, size - count);
  lib.changed = true;
}

}  // namespace oxfonts
