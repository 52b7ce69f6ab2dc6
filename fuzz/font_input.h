// The input of the font symbols target: one byte of answers to the integrity check's questions
// (bit n answers question n + 1: set is Yes; later questions get Yes), then a font as a file
// holds it: the 213-byte header and its symbol data.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

inline std::string FontInput(uint8_t answers, std::string_view font) {
  return std::string(1, static_cast<char>(answers)) + std::string(font);
}

}  // namespace fuzz
