// Code page 437 and Unicode.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc::cp437 {
// The glyph a PC shows for the byte (01h-1Fh and 7Fh as their graphic forms; 00h and FFh blank).
char32_t toUnicode(uint8_t ch);
std::string toUtf8(uint8_t ch);
std::string toUtf8(std::string_view cp437);
// The byte whose glyph is this character, if code page 437 has one.
std::optional<uint8_t> fromUnicode(char32_t c);
// UTF-8 text to code page 437; characters without a glyph become '?'.
std::string fromUtf8(std::string_view utf8);
// The ASCII character nearest in shape to the byte's glyph (e for é, # for █, + for a box
// corner), for outputs that hold no more than ASCII; `otherwise` where none comes near (☺, ♥).
char toAscii(uint8_t ch, char otherwise);
// One Unicode character as UTF-8; nothing for a value past U+10FFFF.
void appendUtf8(std::string& out, char32_t c);
}  // namespace pc::cp437
