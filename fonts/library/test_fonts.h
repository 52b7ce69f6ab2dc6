// Test helpers: font libraries built byte by byte, as another tool would have written them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fonts/library/format.h"
#include "platform/dos/dos.h"

namespace oxfonts::testing {

// A font's bytes: header and `data_size` bytes of data. Its data is a run of one-cell symbols
// (4 bytes each) for '!' onward, showing the name's first letter, so that two fonts never have
// the same bytes; sizes that are multiples of 4 up to 376 give sound data, larger ones end in
// 'x' bytes that no symbol names.
inline std::string FontBytes(const std::string& name, uint16_t data_size, uint8_t type = kBlockFont,
                             uint8_t spacing = kDefaultSpacing) {
  FontHeader h = NewFontHeader(name, type, spacing);
  h.setDataSize(data_size);
  std::string data(data_size, 'x');
  int ch = kFirstSymbol;
  for (size_t at = 0; at + 4 <= data_size && ch <= kLastSymbol; at += 4, ++ch) {
    h.setOffset(ch, static_cast<int16_t>(at));
    data[at] = 1;      // width
    data[at + 1] = 1;  // height
    data[at + 2] = static_cast<char>(name.empty() ? 'q' : name[0]);
    data[at + 3] = 0;  // terminator
  }
  return std::string(reinterpret_cast<const char*>(&h), kHeaderSize) + data;
}

inline std::string Signature() {
  return std::string(reinterpret_cast<const char*>(kSignature.data()), kSignatureSize);
}

inline std::string LibraryBytes(const std::vector<std::string>& fonts) {
  std::string bytes = Signature();
  for (const auto& f : fonts) bytes += f;
  return bytes;
}

// A DOS call on a file whose name holds `name` that fails with `error` (`times` times, -1 for
// always, after `skip` calls that pass).
inline pc::DosFault FailCall(uint8_t function, std::string name, uint16_t error, int times = 1,
                             int skip = 0) {
  pc::DosFault f;
  f.function = function;
  f.name_contains = std::move(name);
  f.error = error;
  f.times = times;
  f.skip = skip;
  return f;
}

// A read or write that moves at most `bytes` bytes, as on a full disk.
inline pc::DosFault ShortTransfer(uint8_t function, std::string name, uint16_t bytes, int skip) {
  pc::DosFault f;
  f.function = function;
  f.name_contains = std::move(name);
  f.transfer = bytes;
  f.skip = skip;
  return f;
}

}  // namespace oxfonts::testing
