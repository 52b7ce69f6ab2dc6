// Test helpers: banner fonts built from hand-encoded symbols.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/oxbanner/banner_font.h"

namespace oxbanner::testing {

// A font whose symbols are the given encoded byte runs, back to back.
inline BannerFont MakeFont(uint8_t type, int blanks,
                           const std::map<char, std::vector<uint8_t>>& symbols,
                           const std::string& name = "TEST") {
  BannerFont font;
  font.header = oxfonts::NewFontHeader(name, type, static_cast<uint8_t>(blanks + 1));
  for (const auto& [c, bytes] : symbols) {
    font.header.setOffset(static_cast<uint8_t>(c), static_cast<int16_t>(font.data.size()));
    font.data.insert(font.data.end(), bytes.begin(), bytes.end());
  }
  font.header.setDataSize(static_cast<uint16_t>(font.data.size()));
  font.name = name;
  font.type = type;
  font.blanks = blanks;
  return font;
}

// Lines of the text, each ending in '\n'.
inline std::string Lines(const std::vector<std::string>& rows) {
  std::string out;
  for (const auto& r : rows) out += r + "\n";
  return out;
}

}  // namespace oxbanner::testing
