// Text drawn with a FIGlet or TOIlet font the way figlet and toilet draw it: characters moved
// together by the font's layout (kerning, smushing by rules or universally), lines broken at
// the width, hard blanks shown as blanks. A .flf font is drawn as figlet does, a .tlf font as
// toilet does; the two programs differ in how they break lines and pad them.
#pragma once
#include <iosfwd>
#include <string>
#include <string_view>

#include "tools/oxbanner/figlet_control.h"
#include "tools/oxbanner/figlet_font.h"

namespace oxbanner {

// Layout bits of the header's full layout field.
inline constexpr int kFigEqualRule = 1;
inline constexpr int kFigLowlineRule = 2;
inline constexpr int kFigHierarchyRule = 4;
inline constexpr int kFigPairRule = 8;
inline constexpr int kFigBigXRule = 16;
inline constexpr int kFigHardblankRule = 32;
inline constexpr int kFigRuleBits = 63;
inline constexpr int kFigKerning = 64;
inline constexpr int kFigSmushing = 128;

enum class FigJustify { kFont, kLeft, kCenter, kRight };
// The font's own direction, or what figlet's -L and -R ask for.
enum class FigDirection { kFont, kLeftToRight, kRightToLeft };
// The font's own layout, or what figlet's -W, -k and -S ask for.
enum class FigLayout { kFont, kFullWidth, kKerning, kSmushing };

struct FigOptions {
  int width = 80;
  FigJustify justify = FigJustify::kFont;
  FigLayout layout = FigLayout::kFont;
  FigDirection direction = FigDirection::kFont;  // FIGlet fonts; toilet has no such choice
  // figlet's -p: a line end is a space unless a blank, a tab or another line end comes next,
  // or one came just before; a paragraph is then wrapped as one line.
  bool paragraphs = false;
  // figlet's -C: how the text becomes codes, and what they are translated to (none: bytes).
  const FigControl* control = nullptr;
};

// Each drawing is the picture as the terminal gets it: UTF-8 rows, each ended by a line feed.
// The rows are written straight into that text, since a long text draws many of them.

// Text as figlet reads it: every byte is a character code (ISO 2022's escape sequences
// switching sets, unless a control file says otherwise); tabs are spaces, other line ends break
// the line.
std::string DrawFiglet(const FigFont& font, std::string_view text, const FigOptions& options);

// Text as toilet reads it: UTF-8; each line drawn on its own, its rows padded to the widest.
std::string DrawToilet(const FigFont& font, std::string_view text, const FigOptions& options);

// Whichever of the two the font's kind calls for.
std::string DrawFigText(const FigFont& font, std::string_view text, const FigOptions& options);

// The same, written to `out` in blocks as the rows are drawn: a long text is on its way (to a
// pipe, say) while the rest is drawn, and never held whole.
void DrawFigText(const FigFont& font, std::string_view text, const FigOptions& options,
                 std::ostream& out);

// The character two overlapping sub-characters become under the smushing bits of `mode`, or 0
// when they do not smush. `narrow` is true when either character is less than 2 columns wide.
char32_t FigSmush(char32_t left, char32_t right, int mode, char32_t hardblank, bool narrow,
                  bool right_to_left);

}  // namespace oxbanner
