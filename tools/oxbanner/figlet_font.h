// A FIGlet (.flf) or TOIlet (.tlf) font as the drawing code needs it: the header's layout fields
// and every character, code-tagged ones included. Characters are indexed when the font is read
// and their rows decoded only when a text uses them, so a font costs its file, 16 bytes a
// character and the glyphs in use.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oxbanner {

// Limits past which a font is refused as damaged or hostile; no real font comes near them.
inline constexpr int kMaxFigHeight = 1000;
inline constexpr int kMaxFigWidth = 1000;  // columns of one character
inline constexpr size_t kMaxFigCharacters = 1u << 20;
inline constexpr size_t kMaxFigFileBytes = 16u << 20;

// Rows of one character with the end marks taken off, as code points (both kinds of font are
// read as UTF-8).
using FigGlyph = std::vector<std::u32string>;

class FigFont {
 public:
  // Reads a font from its bytes (a zip archive is unpacked first: its first member). A damaged
  // font is refused with "line N: reason".
  static std::optional<FigFont> Read(std::string bytes, std::string& error);

  bool toilet() const { return toilet_; }
  char32_t hardblank() const { return hardblank_; }
  int height() const { return height_; }
  int baseline() const { return baseline_; }
  int oldLayout() const { return old_layout_; }
  // The full layout field, or the one the old layout field implies when the header has none.
  int fullLayout() const { return full_layout_; }
  bool hasFullLayout() const { return has_full_layout_; }
  bool rightToLeft() const { return right_to_left_; }
  size_t characters() const { return index_.size(); }

  // The character with this code, nullptr when the font lacks it.
  const FigGlyph* glyph(long code) const;

 private:
  struct Entry {
    long code;
    uint32_t offset;  // of the character's first row in the file
  };
  std::optional<FigFont> finish();
  FigGlyph decode(uint32_t offset) const;

  std::string bytes_;
  bool toilet_ = false;
  char32_t hardblank_ = '$';
  int height_ = 0;
  int baseline_ = 0;
  int old_layout_ = 0;
  int full_layout_ = 0;
  bool has_full_layout_ = false;
  bool right_to_left_ = false;
  std::vector<Entry> index_;  // sorted by code; of a code defined twice the later one
  mutable std::map<long, FigGlyph> decoded_;
};

// A number as FIGlet files write codes, after any blanks: decimal, 0x hexadecimal or 0 octal,
// with an optional sign. The characters it took, 0 for none.
size_t ReadFigNumber(std::string_view s, long& value);

// UTF-8 text as code points; text that is not UTF-8 is read as Latin-1, byte for byte, as
// figlet reads its older fonts.
std::u32string DecodeText(std::string_view text);

// One row of a character as read: the end marks (and what follows them) taken off, and
// control characters (C0, DEL, C1) other than the hard blank made ?.
std::u32string FigRow(std::string_view line, char32_t hardblank);

}  // namespace oxbanner
