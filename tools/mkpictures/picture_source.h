// The readable source of OXSETUP's stored screen pictures, and their crunched form.
//
// A source file holds a text layer (UTF-8, every character one of code page 437's glyphs) and
// a colour layer of the same shape: one character per cell naming the cell's colour through
// the file's legend. Colours are written as the attribute they give through the identity
// colour map, so a colour code is what the picture stores and a colour map may recolour it:
//
//   # comment
//   colour X 1E        legend: X is attribute 1Eh (foreground code 0Eh, background code 11h)
//   default .          blanks in the colour layer and cells past its end take this colour
//   text
//   ...lines...
//   colours
//   ...lines...
//
// The digits 1 to 7 stand for the attributes 11h to 77h unless the legend says otherwise: a
// picture's logical colour i painted in foreground and background. A line's cells reach to
// the end of its text or of its colour characters, whichever is further; the cells of a
// picture that no line reaches are not written when it is drawn.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mkpictures {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attribute = 0;
  bool operator==(const Cell&) const = default;
};
using PictureLines = std::vector<std::vector<Cell>>;

// Fails with a message naming the line when the source does not follow the format above.
struct ParseResult {
  PictureLines lines;
  std::string error;  // empty on success
};
ParseResult parsePicture(std::string_view source);

// The crunched screen image that draws the lines: colour codes where the colour changes,
// runs of spaces and of one character packed, characters below 20h always as a run.
std::vector<uint8_t> crunch(const PictureLines& lines);

// "sample_a" -> "kSampleA": the name the generated source gives a picture file's bytes.
std::string variableName(std::string_view file_stem);

}  // namespace mkpictures
